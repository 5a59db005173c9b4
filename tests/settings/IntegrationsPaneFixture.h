/*
 * Builds the Integrations pane on a real IntegrationsStore whose secrets go through a
 * gnome-keyring started by KeyringSession, either locked or unlocked. SetUp stacks the parts in
 * order: two SecretServiceKeychain objects (the current service and the legacy one),
 * IntegrationSecrets over both, the store on the settings fixture's defaults and bus, and finally
 * the shown pane. The helpers process pending events first, then find controls by accessible name,
 * click them or set text. defaultsFile returns the defaults file as raw bytes.
 */
#pragma once

#include "integrations/IntegrationsStore.h"
#include "platform/SecretServiceKeychain.h"
#include "settings/IntegrationsPane.h"
#include "support/KeyringSession.h"

#include "PaneProbe.h"
#include "SettingsFixture.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

namespace tesk::test {

// The Integrations pane on a real store whose secrets go to a gnome-keyring
// on a private bus.
class IntegrationsPaneFixture : public ::testing::Test {
protected:
    explicit IntegrationsPaneFixture(
        KeyringSession::Keyring keyring = KeyringSession::Keyring::unlocked)
        : session(keyring) {}

    // Stops the test if the keyring did not start, because every secret read or write depends on
    // it.
    void SetUp() override {
        ASSERT_TRUE(session.isReady()) << session.lastError().toStdString();
        keychain = std::make_unique<SecretServiceKeychain>(IntegrationSecrets::service);
        legacy = std::make_unique<SecretServiceKeychain>(IntegrationSecrets::legacyService);
        secrets = std::make_unique<IntegrationSecrets>(*keychain, *legacy);
        store = std::make_unique<IntegrationsStore>(fixture.defaults, fixture.bus, *secrets);
        context.integrations = store.get();
        pane = std::make_unique<IntegrationsPane>(context, *store);
        pane->resize(640, 1000);
        pane->show();
    }

    // The pane goes first. The store then waits for keyring work before the members are destroyed
    // in reverse order, store before secrets and keychains.
    void TearDown() override {
        pane.reset();
        if (store)
            store->waitForKeyring();
    }

    template <typename Control = QWidget>
    Control* control(const QString& name) const {
        QCoreApplication::processEvents();
        return named<Control>(pane.get(), name);
    }

    void click(const QString& name) {
        auto* button = control<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    void type(const QString& field, const QString& text) {
        auto* edit = control<QLineEdit>(field);
        ASSERT_NE(edit, nullptr) << field.toStdString();
        // Sets the text directly, without key events and without pressing Return.
        edit->setText(text);
    }

    QLabel* labelNamed(const QString& objectName) const {
        QCoreApplication::processEvents();
        return pane->findChild<QLabel*>(objectName);
    }

    QByteArray defaultsFile() const {
        QFile file(fixture.defaults.filePath());
        // If the file cannot be opened, readAll returns an empty array.
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Declared first, so the keyring is up before every other member and is torn down last.
    KeyringSession session;
    SettingsFixture fixture;
    // Initialised from fixture, which is declared just above it and so is built first.
    SettingsContext context = fixture.context();
    std::unique_ptr<SecretServiceKeychain> keychain;
    std::unique_ptr<SecretServiceKeychain> legacy;
    std::unique_ptr<IntegrationSecrets> secrets;
    std::unique_ptr<IntegrationsStore> store;
    std::unique_ptr<IntegrationsPane> pane;
};

}  // namespace tesk::test
