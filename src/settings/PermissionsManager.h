#pragma once

#include "seams/AccessProbe.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tesk {

class CalendarSources;
class DefaultsStore;

// The services Tesk can use when the session allows it; none is needed.
enum class PermissionKind { inputMonitoring, location, calendars, keyring };

inline constexpr std::array<PermissionKind, 4> allPermissionKinds = {
    PermissionKind::inputMonitoring, PermissionKind::location, PermissionKind::calendars,
    PermissionKind::keyring};

enum class PermissionState {
    checking,  // not answered yet
    granted,
    limited,  // works, but sees or reads only part of what it could
    denied,
    locked,
    absent,
};

// What a user can do about a check: start a settings program of the desktop
// (with an argument list, never through a shell), or go to the field in
// Tesk's General pane where the thing is added.
struct PermissionAction {
    enum class Kind { openProgram, showGeneralPane };
    Kind kind = Kind::openProgram;
    QString label;
    QString program;
    QStringList arguments;

    friend bool operator==(const PermissionAction&, const PermissionAction&) = default;
};

struct PermissionCheck {
    PermissionKind kind = PermissionKind::inputMonitoring;
    PermissionState state = PermissionState::checking;
    // Why it is in that state, in words.
    QString reason;
    // One line per item behind the check (the calendar sources).
    QStringList details;
    std::vector<PermissionAction> actions;
    // Where to go when no action can take the user there.
    QString hint;

    bool isGranted() const {
        return state == PermissionState::granted || state == PermissionState::limited;
    }
};

// The desktop's own settings programs, found on the PATH: the one of the
// desktop in use first, then any other installed.
class DesktopSettings {
public:
    // A program's full path, or empty when it is not installed.
    using Finder = std::function<QString(const QString& program)>;

    // `currentDesktop` as in XDG_CURRENT_DESKTOP ("ubuntu:GNOME", "XFCE", ...).
    DesktopSettings(QString currentDesktop, Finder find);
    // The session's own: XDG_CURRENT_DESKTOP and the PATH.
    static DesktopSettings ofThisSession();

    std::optional<PermissionAction> privacyPage() const;
    std::optional<PermissionAction> locationPage() const;
    std::optional<PermissionAction> keyringManager() const;

private:
    struct Candidate {
        const char* desktop;  // the XDG_CURRENT_DESKTOP entry it belongs to, or ""
        const char* program;
        QStringList arguments;
    };
    std::optional<PermissionAction> first(const std::vector<Candidate>& candidates,
                                          const QString& label) const;

    QStringList desktops_;
    Finder find_;
};

// Knows whether each service Tesk can use is there and allows it, why not,
// and what the user can do about it. refresh() asks again: the calendar
// sources are looked at at once, the session's services on worker threads
// (the keyring and the location service can take seconds to answer); their
// answers are published on the main thread, the newest refresh winning.
class PermissionsManager : public QObject {
    Q_OBJECT
public:
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

    // `calendars` may be null (no calendar is read in this run).
    PermissionsManager(std::shared_ptr<AccessProbe> probe, const DefaultsStore& defaults,
                       const CalendarSources* calendars, DesktopSettings desktop,
                       Launcher launch = {}, QObject* parent = nullptr);
    // Waits for the questions still out (each bounded by the probe's time
    // limits, a few seconds at worst).
    ~PermissionsManager() override;

    void refresh();
    const PermissionCheck& check(PermissionKind kind) const { return checks_.at(kind); }
    // Questions of the newest refresh still out.
    int pending() const { return pending_; }
    // The desktop's privacy settings, when a program for them is installed.
    const std::optional<PermissionAction>& privacyPage() const { return privacyPage_; }

    // Starts the program of an openProgram action; false (and a log line)
    // when it cannot be started.
    bool open(const PermissionAction& action);

signals:
    // A check's state, reason or actions changed.
    void changed(PermissionKind kind);
    // Every question of the newest refresh is answered.
    void refreshed();

private:
    void ask(PermissionKind kind, AccessAnswer (AccessProbe::*question)());
    void publish(PermissionCheck check);
    PermissionCheck fromAnswer(PermissionKind kind, const AccessAnswer& answer) const;
    PermissionCheck calendarCheck() const;
    std::optional<QString> typedLocation() const;

    std::shared_ptr<AccessProbe> probe_;
    const DefaultsStore& defaults_;
    const CalendarSources* calendars_;
    DesktopSettings desktop_;
    Launcher launch_;
    std::optional<PermissionAction> privacyPage_;
    std::map<PermissionKind, PermissionCheck> checks_;
    quint64 generation_ = 0;
    int pending_ = 0;
    QThreadPool pool_;
};

}  // namespace tesk
