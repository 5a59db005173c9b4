#pragma once

#include "seams/Clock.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <functional>

namespace tesk {

class DefaultsStore;

using EventProperties = QMap<QString, QString>;

// Where usage counts go.
class EventClient {
public:
    virtual ~EventClient() = default;
    virtual void send(const QString& event, const EventProperties& properties) = 0;
};

// Posts each event as a small JSON object to an endpoint fixed when Tesk is
// built. With no endpoint (the default) nothing ever leaves the machine.
// Posts run on a worker thread of their own; destroying the client waits for
// them.
class HttpEventClient final : public EventClient {
public:
    explicit HttpEventClient(QString endpoint);
    ~HttpEventClient() override;
    void send(const QString& event, const EventProperties& properties) override;

private:
    QString endpoint_;
    QThreadPool pool_;
};

// The gate in front of the usage counts: nothing is sent unless the user
// allows it ("vimo.analytics.enabled", true when missing) and start() ran.
class Analytics : public QObject {
    Q_OBJECT
public:
    Analytics(DefaultsStore& defaults, EventClient& client, const Clock& clock,
              std::function<bool()> petEnabled, QObject* parent = nullptr);

    bool isEnabled() const;
    bool isStarted() const { return started_; }
    // Returns true when this call started the counts (the caller then
    // delivers wake-ups to onWake()).
    bool start();
    // The user's choice. Turning the counts off sends "analytics_disabled"
    // first (the last count); turning them on starts them. True when this
    // call started the counts, as start().
    bool setEnabled(bool enabled);
    void trackInstallIfNeeded(bool onboarded);
    void trackDailyActive();
    void send(const QString& event, const EventProperties& properties = {});

    void onWake() { trackDailyActive(); }

private:
    DefaultsStore& defaults_;
    EventClient& client_;
    const Clock& clock_;
    std::function<bool()> petEnabled_;
    bool started_ = false;
};

}  // namespace tesk
