#pragma once

#include "integrations/IntegrationSecrets.h"
#include "integrations/IntegrationsStore.h"
#include "model/NotificationBus.h"
#include "platform/DefaultsStore.h"
#include "platform/SecretServiceKeychain.h"

#include <QEventLoop>
#include <QJsonObject>
#include <QString>
#include <cstdio>
#include <memory>

namespace tesk {

// What the commands that edit the integrations from a terminal share: how
// they print, the store they open, and how they tell a running Tesk.

void printTo(FILE* stream, const QString& text);
// "tesk: <message>" on stderr; the exit status 1.
int fail(const QString& message);

// Waits, in a loop of its own, until `start` has called back.
template <typename Start>
void waitFor(Start start) {
    QEventLoop loop;
    bool finished = false;
    start([&] {
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec();
}

// The user's integrations as a command sees them: the defaults file and the
// system keyring, the same store a running Tesk keeps.
class CommandStore {
public:
    // Nothing, and the reason in `problem`, when the defaults file cannot be
    // read: it would be set aside, so the user is asked to mend it instead.
    static std::unique_ptr<CommandStore> open(QString& problem);
    IntegrationsStore& store() { return store_; }
    // Lets the keyring work queued so far end and its answers arrive.
    void settle();

private:
    explicit CommandStore(const QString& defaultsPath);

    DefaultsStore defaults_;
    NotificationBus bus_;
    SecretServiceKeychain current_;
    SecretServiceKeychain legacy_;
    IntegrationSecrets secrets_;
    IntegrationsStore store_;
};

// Asks a running Tesk, if one runs, to read the integrations anew.
void tellRunningInstance();
// The running Tesk's last error of each connection and endpoint, by id;
// empty when none runs.
QJsonObject errorsOfRunningInstance();

}  // namespace tesk
