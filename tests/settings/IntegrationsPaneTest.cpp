#include "integrations/IntegrationsStore.h"
#include "integrations/ProviderParameter.h"
#include "platform/SecretServiceKeychain.h"
#include "preferences/PreferencesStore.h"
#include "settings/ConnectionEditor.h"
#include "settings/IntegrationsPane.h"
#include "support/Eventually.h"
#include "support/KeyringSession.h"

#include "IntegrationsPaneFixture.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QTest>
#include <QThread>
#include <QUrlQuery>
#include <memory>

namespace tesk::test {
namespace {

const QDateTime kUpdated(QDate(2026, 3, 2), QTime(9, 15));

class IntegrationsPaneTest : public IntegrationsPaneFixture {
protected:
    using IntegrationsPaneFixture::IntegrationsPaneFixture;

    // Every text a widget of the pane holds or offers to assistive tools.
    QStringList everyText() const {
        QStringList texts;
        for (const QWidget* w : pane->findChildren<QWidget*>()) {
            texts << w->accessibleName() << w->accessibleDescription() << w->toolTip();
            if (const auto* label = qobject_cast<const QLabel*>(w))
                texts << label->text();
            if (const auto* edit = qobject_cast<const QLineEdit*>(w))
                texts << edit->text() << edit->placeholderText();
            if (const auto* button = qobject_cast<const QAbstractButton*>(w))
                texts << button->text();
        }
        return texts;
    }

    QString storedSecret(const QUuid& id) const {
        return session.lookUp(IntegrationSecrets::service, secretAccount(id));
    }
};

TEST_F(IntegrationsPaneTest, AStripeAccountIsAddedShownRenamedAndRemovedWithItsKey) {
    click(QStringLiteral("Stripe"));
    click(QStringLiteral("Add another account"));
    ASSERT_EQ(store->connections(QStringLiteral("stripe")).size(), 1u);
    const QUuid id = store->connections(QStringLiteral("stripe")).front().id;
    EXPECT_FALSE(control(QStringLiteral("Save"))->isEnabled());

    const QString key = QStringLiteral("rk_live_51Hq7Secret");
    type(QStringLiteral("API key"), QStringLiteral("  ") + key + QStringLiteral(" "));
    click(QStringLiteral("Save"));
    ASSERT_TRUE(eventually([&] { return store->hasSecret(id); }));
    EXPECT_EQ(storedSecret(id), key);
    EXPECT_FALSE(defaultsFile().contains(key.toUtf8()));
    EXPECT_EQ(fixture.prefs.placement(WidgetKind::revenue), WidgetPlacement::always);
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("API key"))->accessibleDescription(),
              QStringLiteral("A key is stored"));
    for (const QString& text : everyText())
        EXPECT_FALSE(text.contains(QStringLiteral("51Hq7Secret"))) << text.toStdString();

    StripeStats record;
    record.connectionId = id;
    record.todayRevenueCents = 12345;
    record.mrrCents = 250000;
    record.updated = kUpdated;
    fixture.state.setStripeStats({record});
    ASSERT_TRUE(eventually([&] {
        QLabel* status = labelNamed(QStringLiteral("connectionStatus"));
        return status && status->text().startsWith(QStringLiteral("Connected \u00b7 "));
    }));
    // The saved flash gives way to the record's line.
    ASSERT_TRUE(eventually([&] {
        return labelNamed(QStringLiteral("connectionStatus"))->text() ==
               QStringLiteral("Connected \u00b7 $123.45 today, $2,500 MRR");
    }));

    type(QStringLiteral("Display name"), QStringLiteral("Main store"));
    ASSERT_TRUE(control(QStringLiteral("Save"))->isEnabled());
    click(QStringLiteral("Save"));
    EXPECT_EQ(store->connection(id)->name, QStringLiteral("Main store"));
    EXPECT_TRUE(defaultsFile().contains("Main store"));
    EXPECT_EQ(storedSecret(id), key);

    click(QStringLiteral("Remove"));
    EXPECT_FALSE(store->connection(id).has_value());
    store->waitForKeyring();
    EXPECT_TRUE(eventually([&] { return storedSecret(id).isEmpty(); }));
    EXPECT_NE(control(QStringLiteral("Add another account")), nullptr);
}

TEST_F(IntegrationsPaneTest, AKeylessProviderRefusesAParameterItsServiceCannotKnow) {
    struct Case {
        QString provider;
        QString card;
        QString field;
        QString value;
    };
    const Case cases[] = {
        {"rss", "RSS feed", "Feed URL", "my blog"},
        {"currency", "Exchange rate", "Pair", "dollars"},
        {"hackernews", "Hacker News", "Username", "two words"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider.toStdString());
        pane->showCatalogue();
        click(c.card);
        click(QStringLiteral("Add another account"));
        const IntegrationConnection added = store->connections(c.provider).back();
        type(c.field, c.value);
        click(QStringLiteral("Save"));
        QLabel* problem = labelNamed(QStringLiteral("editorProblem"));
        ASSERT_NE(problem, nullptr);
        const std::optional<QString> expected = parameterProblem(c.provider, c.value);
        ASSERT_TRUE(expected.has_value());
        EXPECT_TRUE(problem->isVisibleTo(pane.get()));
        EXPECT_TRUE(problem->text().contains(*expected)) << problem->text().toStdString();
        EXPECT_FALSE(store->isReady(*store->connection(added.id)));
        EXPECT_NE(store->connection(added.id)->extra, c.value);
    }
}

TEST_F(IntegrationsPaneTest, AKeylessProviderIsReadyWithItsParameterAlone) {
    click(QStringLiteral("Hacker News"));
    click(QStringLiteral("Add another account"));
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("API key")), nullptr);
    type(QStringLiteral("Username"), QStringLiteral(" pg "));
    click(QStringLiteral("Save"));
    const IntegrationConnection saved = store->connections(QStringLiteral("hackernews")).front();
    EXPECT_TRUE(store->isReady(saved));
    EXPECT_EQ(saved.extra, QStringLiteral("pg"));
    pane->showCatalogue();
    auto* card = pane->findChild<QWidget*>(QStringLiteral("providerCard.hackernews"));
    ASSERT_NE(card, nullptr);
    const auto* status = card->findChild<QLabel*>(QStringLiteral("cardStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("1 connected"));
}

TEST_F(IntegrationsPaneTest, APlausibleAccountShowsTodaysVisitorsAndPageviews) {
    const IntegrationConnection site =
        store->addConnection(QStringLiteral("plausible"), {}, QStringLiteral("example.com"));
    AnalyticsStats record;
    record.id = site.id;
    record.visitorsToday = 12;
    record.pageviewsToday = 40;
    record.updated = kUpdated;
    fixture.state.setAnalyticsStats({record});
    pane->showProvider(QStringLiteral("plausible"));
    QLabel* status = labelNamed(QStringLiteral("accountStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("Connected \u00b7 12 visitors, 40 pageviews today"));

    record.updated.reset();
    record.error = QStringLiteral("Invalid API key");
    fixture.state.setAnalyticsStats({record});
    EXPECT_TRUE(eventually([&] {
        QLabel* line = labelNamed(QStringLiteral("accountStatus"));
        return line && line->text() == QStringLiteral("Invalid API key");
    }));
}

TEST_F(IntegrationsPaneTest, TheQuoteSwitchIsTheStores) {
    click(QStringLiteral("Quote of the Day"));
    auto* toggle = control<QAbstractButton>(QStringLiteral("Show quote of the day"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->isChecked(), store->quoteEnabled());
    const bool before = store->quoteEnabled();
    toggle->click();
    EXPECT_EQ(store->quoteEnabled(), !before);
}

TEST_F(IntegrationsPaneTest, ATestCallRunsOffTheMainThreadAndShowsTheServicesOwnError) {
    struct Call {
        QString provider;
        QString key;
        bool onMainThread = true;
    };
    QMutex mutex;
    std::optional<Call> made;
    std::optional<QString> answer = QStringLiteral("Invalid API Key provided: rk_live_****wxyz");
    context.services.testConnection = [&](const IntegrationConnection& c, const QString& key) {
        QMutexLocker lock(&mutex);
        made = Call{c.provider, key, QThread::currentThread() == qApp->thread()};
        return answer;
    };
    pane = std::make_unique<IntegrationsPane>(context, *store);
    pane->show();
    click(QStringLiteral("Stripe"));
    click(QStringLiteral("Add another account"));
    EXPECT_FALSE(control(QStringLiteral("Test"))->isEnabled());
    type(QStringLiteral("API key"), QStringLiteral("rk_live_typedwxyz"));
    click(QStringLiteral("Test"));
    ASSERT_TRUE(eventually([&] {
        QLabel* problem = labelNamed(QStringLiteral("editorProblem"));
        return problem && problem->text() == *answer;
    }));
    {
        QMutexLocker lock(&mutex);
        ASSERT_TRUE(made.has_value());
        EXPECT_EQ(made->provider, QStringLiteral("stripe"));
        EXPECT_EQ(made->key, QStringLiteral("rk_live_typedwxyz"));
        EXPECT_FALSE(made->onMainThread);
        answer.reset();
    }
    // A test stores nothing.
    EXPECT_FALSE(store->hasSecret(store->connections(QStringLiteral("stripe")).front().id));

    click(QStringLiteral("Test"));
    EXPECT_TRUE(eventually([&] {
        return labelNamed(QStringLiteral("connectionStatus"))
            ->text()
            .contains(QStringLiteral("Test passed"));
    }));
    EXPECT_FALSE(labelNamed(QStringLiteral("editorProblem"))->isVisibleTo(pane.get()));
}

TEST_F(IntegrationsPaneTest, TheKeyPageLinkOpensTheProvidersPage) {
    QList<QUrl> opened;
    context.services.openUrl = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    pane = std::make_unique<IntegrationsPane>(context, *store);
    pane->show();
    click(QStringLiteral("GitHub"));
    click(QStringLiteral("Add another account"));
    click(QStringLiteral("Where to find your token"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].path(), QStringLiteral("/settings/tokens/new"));
    EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue(QStringLiteral("scopes")),
              QStringLiteral("read:user,repo"));
}

class LockedKeyringPaneTest : public IntegrationsPaneTest {
protected:
    LockedKeyringPaneTest() : IntegrationsPaneTest(KeyringSession::Keyring::locked) {}
};

TEST_F(LockedKeyringPaneTest, ALockedKeyringSaysSoInTheEditorAndNothingIsWrittenElsewhere) {
    click(QStringLiteral("Stripe"));
    click(QStringLiteral("Add another account"));
    const QUuid id = store->connections(QStringLiteral("stripe")).front().id;
    const QString key = QStringLiteral("rk_live_LockedOut42");
    type(QStringLiteral("API key"), key);
    click(QStringLiteral("Save"));
    QLabel* problem = nullptr;
    ASSERT_TRUE(eventually([&] {
        problem = labelNamed(QStringLiteral("editorProblem"));
        return problem && !problem->text().isEmpty();
    }));
    ASSERT_TRUE(store->lastError(id).has_value());
    EXPECT_EQ(problem->text(), *store->lastError(id));
    EXPECT_FALSE(store->hasSecret(id));
    EXPECT_FALSE(defaultsFile().contains(key.toUtf8()));
    // What was typed is kept for another try.
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("API key"))->text(), key);
}

}  // namespace
}  // namespace tesk::test
