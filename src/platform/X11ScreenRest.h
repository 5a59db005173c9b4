#pragma once

#include "seams/ScreenRest.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <optional>

union _XEvent;

namespace tesk {

class X11Connection;

// Whether the screen is out of sight: blanked by the X server's screen saver,
// switched off by DPMS, or behind the session's lock (logind's LockedHint).
// The screen saver and the lock are told by events; DPMS, which has none, is
// asked at most every few seconds and only when somebody wants to know.
class X11ScreenRest final : public QObject, public ScreenRest {
    Q_OBJECT
public:
    // `x11` may be null or closed, `systemBus` disconnected: that part is
    // then never resting.
    X11ScreenRest(X11Connection* x11, QDBusConnection systemBus, QObject* parent = nullptr);
    ~X11ScreenRest() override;

    bool isResting() override;

    bool isBlanked() const { return blanked_; }
    bool isLocked() const { return locked_; }

    static constexpr std::chrono::seconds kDpmsCheckInterval{5};

signals:
    // The screen saver or the lock changed.
    void changed();

private slots:
    void onSessionProperties(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);

private:
    void onEvent(const _XEvent& event);
    bool monitorsOff();
    void watchSession(const QString& path);
    void readLockedHint();
    void setLocked(bool locked);

    X11Connection* x11_;
    int subscription_ = 0;
    int screenSaverEventBase_ = -1;
    bool hasDpms_ = false;
    bool blanked_ = false;
    bool dpmsOff_ = false;
    std::optional<std::chrono::steady_clock::time_point> dpmsCheckedAt_;

    QDBusConnection bus_;
    QString sessionPath_;
    bool locked_ = false;
};

}  // namespace tesk
