#pragma once

#include "context/LocationProvider.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QString>
#include <functional>

class QDBusPendingCall;

namespace tesk {

// The position from the GeoClue2 service at city accuracy. Every step talks
// to the bus asynchronously. When the service is absent or refuses access,
// one line is logged and no fix ever comes.
class GeoClueLocationProvider : public LocationProvider {
    Q_OBJECT
public:
    static constexpr uint cityAccuracy = 4;
    // Metres the position must move before a new fix is reported.
    static constexpr uint distanceThreshold = 3000;

    // `desktopId` names the program's .desktop file (without ".desktop"),
    // which GeoClue's agents use to ask the user.
    GeoClueLocationProvider(QDBusConnection bus, QString desktopId, QObject* parent = nullptr);
    ~GeoClueLocationProvider() override;

    void start() override;
    void stop() override;

private slots:
    void onLocationUpdated(const QDBusObjectPath& previous, const QDBusObjectPath& current);

private:
    void configureClient();
    void startClient();
    void readLocation(const QString& path);
    void setClientProperty(const QString& name, const QVariant& value, std::function<void()> next);
    // A failed step ends the attempt, unless it is only `optional`.
    void whenDone(const QDBusPendingCall& call, std::function<void(const QDBusPendingCall&)> then,
                  bool optional = false);
    void giveUp(const QString& reason);

    QDBusConnection bus_;
    QString desktopId_;
    QString clientPath_;
    bool wanted_ = false;
    bool running_ = false;
    bool connected_ = false;
    // Set when a step failed; nothing more is tried this run.
    bool failed_ = false;
};

}  // namespace tesk
