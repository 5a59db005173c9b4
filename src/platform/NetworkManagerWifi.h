#pragma once

#include "platform/FailureLog.h"
#include "seams/WifiNameSource.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QVariantMap>

class QDBusServiceWatcher;

namespace tesk {

// The SSID of the active Wi-Fi access point, from NetworkManager on the system
// bus. The name is kept in a cache: it is asked for (a few blocking calls of
// at most `timeoutMs` each) only on the first read, after NetworkManager
// reports a change of devices, active access point or SSID, after it
// (re)appears on the bus, and `retryMs` after a failed read. Every other read
// costs nothing, which suits the 3 s tick on the main thread. Lives on the
// thread of the connection's event loop (the main thread).
class NetworkManagerWifi final : public QObject, public WifiNameSource {
    Q_OBJECT
public:
    static constexpr int defaultTimeoutMs = 500;
    static constexpr int defaultRetryMs = 45000;

    explicit NetworkManagerWifi(QDBusConnection bus, int timeoutMs = defaultTimeoutMs,
                                int retryMs = defaultRetryMs, QObject* parent = nullptr);

    std::optional<QString> currentSsid() override;

private Q_SLOTS:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);
    void onOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    struct Lookup {
        bool ok = false;
        std::optional<QString> ssid;
    };
    Lookup lookUp(QString& error) const;
    std::optional<QString> ssidOfDevice(const QString& devicePath, QString& error,
                                        bool& failed) const;
    void refresh();

    QDBusConnection bus_;
    const int timeoutMs_;
    const int retryMs_;
    QDBusServiceWatcher* watcher_;
    std::optional<QString> ssid_;
    bool stale_ = true;
    QElapsedTimer sinceFailure_;
    FailureLog failure_{platformLog(), QStringLiteral("NetworkManager Wi-Fi name unavailable")};
};

}  // namespace tesk
