// ~/.config/Vimo/defaults.json as a user or another program may leave it. A
// selector byte of 0 has the store start on the file; otherwise the store
// starts on a good file, which is then replaced, reloaded and written to.
// Either way every value is read, and the preferences and the stored
// connections are read from it.

#include "FuzzInput.h"
#include "integrations/IntegrationConnection.h"
#include "integrations/IntegrationsStore.h"
#include "model/NotificationBus.h"
#include "platform/DefaultsStore.h"
#include "preferences/PreferencesStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

using namespace tesk;

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

void readEverything(DefaultsStore& store) {
    for (const QString& key : store.keys()) {
        store.boolValue(key);
        store.intValue(key);
        store.doubleValue(key);
        store.stringValue(key);
        store.dataValue(key);
    }
    const QJsonValue connections = store.jsonValue(integrationKeys::connections);
    if (connections.isArray())
        decodeConnections(connections.toArray());
    NotificationBus bus;
    PreferencesStore preferences(store, bus, UnitSystem::metric);
    preferences.problems();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    QDir folder(dir.filePath(QStringLiteral("Vimo")));
    folder.removeRecursively();
    if (!QDir().mkpath(folder.path()))
        return 0;
    const QString path = folder.filePath(QStringLiteral("defaults.json"));

    fuzz::FuzzInput input(data, size);
    const bool fromStart = input.takeByte() % 2 == 0;
    const QByteArray contents = input.rest();
    if (!writeFile(path, fromStart ? contents : QByteArray(R"({"vimo.displayMode":"window"})")))
        return 0;
    DefaultsStore store(path);
    if (!fromStart) {
        if (!writeFile(path, contents))
            return 0;
        store.reload();
        store.setString(QStringLiteral("vimo.displayMode"), QStringLiteral("picture"));
    }
    readEverything(store);
    return 0;
}
