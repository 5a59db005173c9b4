#include "settings/PermissionsManager.h"

#include "context/CalendarSources.h"
#include "context/LocationManager.h"
#include "platform/DefaultsStore.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>
#include <QStandardPaths>

namespace tesk {

namespace {

QString typeAPlace() {
    return QCoreApplication::translate("PermissionsManager", "Type a Place");
}

PermissionAction generalPane(const QString& label) {
    return {PermissionAction::Kind::showGeneralPane, label, {}, {}};
}

PermissionState stateOf(AccessAnswer::Status status) {
    switch (status) {
        case AccessAnswer::Status::granted:
            return PermissionState::granted;
        case AccessAnswer::Status::limited:
            return PermissionState::limited;
        case AccessAnswer::Status::denied:
            return PermissionState::denied;
        case AccessAnswer::Status::locked:
            return PermissionState::locked;
        case AccessAnswer::Status::absent:
            break;
    }
    return PermissionState::absent;
}

bool startDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

}  // namespace

DesktopSettings::DesktopSettings(QString currentDesktop, Finder find)
    : desktops_(currentDesktop.toUpper().split(QLatin1Char(':'), Qt::SkipEmptyParts)),
      find_(std::move(find)) {}

DesktopSettings DesktopSettings::ofThisSession() {
    return DesktopSettings(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), [](const QString& name) {
        return QStandardPaths::findExecutable(name);
    });
}

std::optional<PermissionAction> DesktopSettings::first(const std::vector<Candidate>& candidates,
                                                       const QString& label) const {
    // The desktop's own program first, then whichever is installed.
    for (bool own : {true, false}) {
        for (const Candidate& candidate : candidates) {
            const QString desktop = QString::fromLatin1(candidate.desktop);
            if (own != (!desktop.isEmpty() && desktops_.contains(desktop)))
                continue;
            const QString path = find_(QString::fromLatin1(candidate.program));
            if (!path.isEmpty())
                return PermissionAction{PermissionAction::Kind::openProgram, label, path,
                                        candidate.arguments};
        }
    }
    return std::nullopt;
}

std::optional<PermissionAction> DesktopSettings::privacyPage() const {
    return first({{"GNOME", "gnome-control-center", {QStringLiteral("privacy")}},
                  {"CINNAMON", "cinnamon-settings", {QStringLiteral("privacy")}},
                  {"KDE", "systemsettings", {}},
                  {"KDE", "systemsettings5", {}},
                  {"XFCE", "xfce4-settings-manager", {}},
                  {"MATE", "mate-control-center", {}},
                  {"LXQT", "lxqt-config", {}}},
                 QCoreApplication::translate("PermissionsManager", "Open Privacy Settings"));
}

std::optional<PermissionAction> DesktopSettings::locationPage() const {
    // Only GNOME has a page for the location service of its own.
    return first({{"GNOME", "gnome-control-center", {QStringLiteral("location")}}},
                 QCoreApplication::translate("PermissionsManager", "Open Location Settings"));
}

std::optional<PermissionAction> DesktopSettings::keyringManager() const {
    return first({{"GNOME", "seahorse", {}},
                  {"KDE", "kwalletmanager5", {}},
                  {"KDE", "kwalletmanager", {}},
                  {"", "keepassxc", {}}},
                 QCoreApplication::translate("PermissionsManager", "Open Keyring Manager"));
}

PermissionsManager::PermissionsManager(std::shared_ptr<AccessProbe> probe,
                                       const DefaultsStore& defaults,
                                       const CalendarSources* calendars, DesktopSettings desktop,
                                       Launcher launch, QObject* parent)
    : QObject(parent),
      probe_(std::move(probe)),
      defaults_(defaults),
      calendars_(calendars),
      desktop_(std::move(desktop)),
      launch_(launch ? std::move(launch) : Launcher(startDetached)),
      privacyPage_(desktop_.privacyPage()) {
    pool_.setMaxThreadCount(3);
    for (PermissionKind kind : allPermissionKinds)
        checks_[kind] = PermissionCheck{kind, PermissionState::checking, {}, {}, {}, {}};
}

PermissionsManager::~PermissionsManager() {
    pool_.waitForDone();
}

void PermissionsManager::refresh() {
    ++generation_;
    pending_ = 0;
    publish(calendarCheck());
    ask(PermissionKind::inputMonitoring, &AccessProbe::rawInput);
    if (const std::optional<QString> typed = typedLocation()) {
        publish(
            {PermissionKind::location,
             PermissionState::granted,
             QCoreApplication::translate("PermissionsManager", "Tesk uses the place you typed: %1.")
                 .arg(*typed),
             {},
             {generalPane(QCoreApplication::translate("PermissionsManager", "Change the Place"))},
             {}});
    } else {
        ask(PermissionKind::location, &AccessProbe::location);
    }
    ask(PermissionKind::keyring, &AccessProbe::keyring);
    if (pending_ == 0)
        emit refreshed();
}

void PermissionsManager::ask(PermissionKind kind, AccessAnswer (AccessProbe::*question)()) {
    ++pending_;
    const quint64 generation = generation_;
    pool_.start([this, probe = probe_, kind, question, generation] {
        const AccessAnswer answer = ((*probe).*question)();
        QMetaObject::invokeMethod(
            this,
            [this, kind, answer, generation] {
                if (generation != generation_)
                    return;
                publish(fromAnswer(kind, answer));
                if (--pending_ == 0)
                    emit refreshed();
            },
            Qt::QueuedConnection);
    });
}

void PermissionsManager::publish(PermissionCheck check) {
    PermissionCheck& current = checks_[check.kind];
    const bool same = current.state == check.state && current.reason == check.reason &&
                      current.details == check.details && current.actions == check.actions &&
                      current.hint == check.hint;
    if (same)
        return;
    const PermissionKind kind = check.kind;
    current = std::move(check);
    emit changed(kind);
}

PermissionCheck PermissionsManager::fromAnswer(PermissionKind kind,
                                               const AccessAnswer& answer) const {
    PermissionCheck check{kind, stateOf(answer.status), answer.reason, {}, {}, {}};
    if (check.state == PermissionState::granted)
        return check;
    switch (kind) {
        case PermissionKind::inputMonitoring:
            check.hint = QCoreApplication::translate(
                "PermissionsManager",
                "Typing rhythm needs an X11 session: choose one (such as \u201cGNOME on "
                "Xorg\u201d) "
                "on the login screen.");
            break;
        case PermissionKind::location:
            if (check.state == PermissionState::denied) {
                if (auto page = desktop_.locationPage())
                    check.actions.push_back(*page);
                else if (privacyPage_)
                    check.actions.push_back(*privacyPage_);
                else
                    check.hint = QCoreApplication::translate(
                        "PermissionsManager",
                        "Allow location in your desktop's privacy settings, or type a place.");
            } else {
                check.hint = QCoreApplication::translate(
                    "PermissionsManager",
                    "Without GeoClue, type a place and Tesk uses it for the weather and the sun.");
            }
            check.actions.push_back(generalPane(typeAPlace()));
            break;
        case PermissionKind::keyring:
            if (check.state == PermissionState::locked) {
                if (auto manager = desktop_.keyringManager())
                    check.actions.push_back(*manager);
                else
                    check.hint = QCoreApplication::translate(
                        "PermissionsManager",
                        "Unlock the keyring in your keyring manager, or log out and in again.");
            } else {
                check.hint = QCoreApplication::translate(
                    "PermissionsManager",
                    "Install GNOME Keyring (the package gnome-keyring), or turn on the Secret "
                    "Service in KeePassXC or KWallet, then refresh.");
            }
            break;
        case PermissionKind::calendars:
            break;
    }
    return check;
}

PermissionCheck PermissionsManager::calendarCheck() const {
    PermissionCheck check{PermissionKind::calendars, PermissionState::absent, {}, {}, {}, {}};
    const std::vector<CalendarSources::Status> statuses =
        calendars_ ? calendars_->statuses() : std::vector<CalendarSources::Status>{};
    if (statuses.empty()) {
        check.reason = QCoreApplication::translate(
            "PermissionsManager",
            "No calendar has been added yet: add an iCalendar file or a calendar's webcal or "
            "https address.");
        check.actions.push_back(
            generalPane(QCoreApplication::translate("PermissionsManager", "Add a Calendar")));
        return check;
    }
    int failing = 0;
    int partial = 0;
    for (const CalendarSources::Status& status : statuses) {
        const QString shown = describeCalendarSource(status.source);
        switch (status.reading) {
            case CalendarSources::Status::Reading::readable:
                check.details << QCoreApplication::translate("PermissionsManager",
                                                             "%1: can be read")
                                     .arg(shown);
                break;
            case CalendarSources::Status::Reading::partial:
                ++partial;
                check.details << QCoreApplication::translate("PermissionsManager",
                                                             "%1: read in part: %2")
                                     .arg(shown, status.problem);
                break;
            case CalendarSources::Status::Reading::pending:
                check.details << QCoreApplication::translate("PermissionsManager",
                                                             "%1: not fetched yet")
                                     .arg(shown);
                break;
            case CalendarSources::Status::Reading::failing:
                ++failing;
                check.details << QCoreApplication::translate("PermissionsManager",
                                                             "%1: cannot be read: %2")
                                     .arg(shown, status.problem);
                break;
        }
    }
    const int count = int(statuses.size());
    if (failing == 0) {
        // Part of a calendar left out is still access, but worth a look.
        check.state = partial == 0 ? PermissionState::granted : PermissionState::limited;
        check.reason =
            count == 1
                ? QCoreApplication::translate("PermissionsManager", "One calendar is added.")
                : QCoreApplication::translate("PermissionsManager", "%1 calendars are added.")
                      .arg(count);
    } else {
        check.state = failing == count ? PermissionState::denied : PermissionState::limited;
        check.reason = count == 1 ? QCoreApplication::translate("PermissionsManager",
                                                                "The calendar cannot be read.")
                                  : QCoreApplication::translate(
                                        "PermissionsManager", "%1 of %2 calendars cannot be read.")
                                        .arg(failing)
                                        .arg(count);
        check.actions.push_back(
            generalPane(QCoreApplication::translate("PermissionsManager", "Check the Calendars")));
    }
    return check;
}

std::optional<QString> PermissionsManager::typedLocation() const {
    const std::optional<QString> typed = defaults_.stringValue(locationKeys::manual);
    if (!typed || typed->trimmed().isEmpty())
        return std::nullopt;
    return typed->trimmed();
}

bool PermissionsManager::open(const PermissionAction& action) {
    if (action.kind != PermissionAction::Kind::openProgram || action.program.isEmpty())
        return false;
    if (launch_(action.program, action.arguments))
        return true;
    logLine(settingsLog(), QStringLiteral("could not start %1").arg(action.program));
    return false;
}

}  // namespace tesk
