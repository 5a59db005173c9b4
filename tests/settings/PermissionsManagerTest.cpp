/*
 * Drives PermissionsManager and DesktopSettings against a fake access probe, a recording launcher
 * and real calendar sources kept in a temporary defaults file. ManagerFixture builds these
 * collaborators once and hands the same ones to each manager it makes, so several managers in one
 * test share the probe, its answers and its question counter. Each test asks for a refresh, waits
 * until the manager reports it through refreshed() or pending(), then reads check() for each
 * PermissionKind. Calendar checks are answered at once on the calling thread. The probe's three
 * questions are asked from workers, and their answers are published back on the main thread.
 */
#include "context/CalendarSources.h"
#include "context/LocationManager.h"
#include "context/WebClient.h"
#include "platform/DefaultsStore.h"
#include "seams/Clock.h"
#include "settings/PermissionsManager.h"
#include "support/Eventually.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

#include "PermissionsTestSupport.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QJsonArray>
#include <QThread>

namespace tesk::test {
namespace {

using Status = AccessAnswer::Status;

// Members are built top to bottom: the calendar sources read from the defaults store in the
// temporary directory, so setSources changes what every manager built here sees.
struct ManagerFixture {
    TempDir dir;
    DefaultsStore defaults{dir.file(QStringLiteral("defaults.json"))};
    ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 30))};
    WebClient web{Endpoints{}};
    CalendarSources calendars{defaults, clock, web};
    // Shared by every manager this fixture builds, so answers set here reach managers already
    // built, and questions() counts across all of them.
    std::shared_ptr<FakeAccessProbe> probe = std::make_shared<FakeAccessProbe>();
    Launches launches;

    // With no argument the desktop has no name and no installed programs, so no settings program
    // or keyring manager can be offered.
    std::unique_ptr<PermissionsManager> manager(DesktopSettings desktop = desktopWith({}, {})) {
        return std::make_unique<PermissionsManager>(probe, defaults, &calendars, std::move(desktop),
                                                    launches.launcher());
    }
    void setSources(const QStringList& entries) {
        // Replaces any earlier list as a whole; a manager sees it on its next refresh.
        defaults.setData(CalendarSources::key, QJsonArray::fromStringList(entries));
    }
};

// Returns true only if the refreshed signal arrived before eventually gave up; connecting before
// refresh() also catches a signal sent during the call itself.
bool refreshed(PermissionsManager& manager) {
    bool done = false;
    // Later refreshes must not reach `done` once this function returned.
    const QObject listening;
    QObject::connect(&manager, &PermissionsManager::refreshed, &listening, [&] { done = true; });
    manager.refresh();
    return eventually([&] { return done; });
}

// Expected value for actions that switch to the General pane: they carry no program and no
// arguments.
const PermissionAction generalPane(const QString& label) {
    return {PermissionAction::Kind::showGeneralPane, label, {}, {}};
}

// Each case feeds a desktop name and an installed list, and expects the program chosen for the
// privacy page, the location page and the keyring manager.
TEST(DesktopSettings, PrefersTheDesktopsOwnProgramAndFallsBackToAnyInstalled) {
    const QStringList all{QStringLiteral("gnome-control-center"), QStringLiteral("systemsettings"),
                          QStringLiteral("xfce4-settings-manager"), QStringLiteral("seahorse"),
                          QStringLiteral("keepassxc")};
    struct Case {
        QString desktop;
        QStringList installed;
        QString privacy;  // program name, or empty when none
        QStringList privacyArguments;
        QString location;
        QString keyring;
    };
    // A colon-separated name still finds its desktop; an unknown desktop (i3) falls back to
    // whatever settings program is installed; seahorse wins over keepassxc when both are present,
    // and keepassxc serves alone; with nothing installed every page is empty.
    const Case cases[] = {
        {QStringLiteral("ubuntu:GNOME"),
         all,
         QStringLiteral("gnome-control-center"),
         {QStringLiteral("privacy")},
         QStringLiteral("gnome-control-center"),
         QStringLiteral("seahorse")},
        {QStringLiteral("KDE"),
         all,
         QStringLiteral("systemsettings"),
         {},
         QStringLiteral("gnome-control-center"),
         QStringLiteral("seahorse")},
        {QStringLiteral("XFCE"),
         {QStringLiteral("xfce4-settings-manager"), QStringLiteral("keepassxc")},
         QStringLiteral("xfce4-settings-manager"),
         {},
         {},
         QStringLiteral("keepassxc")},
        {QStringLiteral("i3"),
         {QStringLiteral("gnome-control-center")},
         QStringLiteral("gnome-control-center"),
         {QStringLiteral("privacy")},
         QStringLiteral("gnome-control-center"),
         {}},
        {QStringLiteral("openbox"), {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop.toStdString());
        const DesktopSettings desktop = desktopWith(c.desktop, c.installed);
        // Keeps only the part after the last slash, so /usr/bin/seahorse compares as seahorse, and
        // a missing action compares as an empty name.
        const auto program = [](const std::optional<PermissionAction>& action) {
            return action ? action->program.section(QLatin1Char('/'), -1) : QString();
        };
        EXPECT_EQ(program(desktop.privacyPage()), c.privacy);
        if (desktop.privacyPage()) {
            EXPECT_EQ(desktop.privacyPage()->arguments, c.privacyArguments);
            EXPECT_EQ(desktop.privacyPage()->label, QStringLiteral("Open Privacy Settings"));
        }
        EXPECT_EQ(program(desktop.locationPage()), c.location);
        // Whichever program provides it, the location page always opens with the location
        // argument.
        if (desktop.locationPage()) {
            EXPECT_EQ(desktop.locationPage()->arguments, QStringList{QStringLiteral("location")});
        }
        EXPECT_EQ(program(desktop.keyringManager()), c.keyring);
    }
}

TEST(PermissionsManager, StartsCheckingAndPublishesEachAnswerOnTheMainThread) {
    ManagerFixture f;
    f.probe->set(PermissionKind::keyring,
                 {Status::locked, QStringLiteral("The system keyring is locked.")});
    auto manager = f.manager(desktopWith(QStringLiteral("GNOME"), {QStringLiteral("seahorse")}));
    // Before any refresh every check reads checking; the first refresh moves each of them off it,
    // which is why changed fires four times below.
    for (PermissionKind kind : allPermissionKinds)
        EXPECT_EQ(manager->check(kind).state, PermissionState::checking);

    std::vector<PermissionKind> changed;
    QObject::connect(manager.get(), &PermissionsManager::changed, [&](PermissionKind kind) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        changed.push_back(kind);
    });
    // Three questions, one per probed kind: the calendar check is not asked of the probe.
    ASSERT_TRUE(refreshed(*manager));
    EXPECT_EQ(changed.size(), 4u);
    EXPECT_EQ(f.probe->questions(), 3);
    EXPECT_EQ(manager->pending(), 0);

    // Input monitoring was never set on the probe, which then answers granted, so it carries no
    // action.
    EXPECT_EQ(manager->check(PermissionKind::inputMonitoring).state, PermissionState::granted);
    EXPECT_TRUE(manager->check(PermissionKind::inputMonitoring).actions.empty());
    const PermissionCheck& keyring = manager->check(PermissionKind::keyring);
    EXPECT_EQ(keyring.state, PermissionState::locked);
    EXPECT_EQ(keyring.reason, QStringLiteral("The system keyring is locked."));
    ASSERT_EQ(keyring.actions.size(), 1u);
    // The path comes from the desktop lookup, which maps each installed name to /usr/bin.
    EXPECT_EQ(keyring.actions.front().program, QStringLiteral("/usr/bin/seahorse"));

    // The keyring opens: a refresh tells, and only that check changes.
    f.probe->set(PermissionKind::keyring, {Status::granted, {}});
    changed.clear();
    ASSERT_TRUE(refreshed(*manager));
    // Checks whose answers match the last refresh emit no changed signal.
    EXPECT_EQ(changed, std::vector<PermissionKind>{PermissionKind::keyring});
    EXPECT_TRUE(manager->check(PermissionKind::keyring).isGranted());
    EXPECT_TRUE(manager->check(PermissionKind::keyring).actions.empty());
}

TEST(PermissionsManager, LocationIsATypedPlaceOrWhatGeoClueAnswers) {
    ManagerFixture f;
    f.probe->set(PermissionKind::location,
                 {Status::denied, QStringLiteral("Location services are turned off.")});
    auto gnome =
        f.manager(desktopWith(QStringLiteral("GNOME"), {QStringLiteral("gnome-control-center")}));
    ASSERT_TRUE(refreshed(*gnome));
    const PermissionCheck& denied = gnome->check(PermissionKind::location);
    EXPECT_EQ(denied.state, PermissionState::denied);
    EXPECT_EQ(denied.reason, QStringLiteral("Location services are turned off."));
    // With the settings program installed, a denied check offers the settings page first and
    // typing a place second.
    ASSERT_EQ(denied.actions.size(), 2u);
    EXPECT_EQ(denied.actions[0], (PermissionAction{PermissionAction::Kind::openProgram,
                                                   QStringLiteral("Open Location Settings"),
                                                   QStringLiteral("/usr/bin/gnome-control-center"),
                                                   {QStringLiteral("location")}}));
    EXPECT_EQ(denied.actions[1], generalPane(QStringLiteral("Type a Place")));

    // Without a settings program the user is told where to go instead.
    f.probe->set(PermissionKind::location, {Status::absent, QStringLiteral("not installed")});
    // A second manager on the same probe but with no programs: only the General pane action is
    // left, plus a hint.
    auto bare = f.manager();
    ASSERT_TRUE(refreshed(*bare));
    EXPECT_EQ(bare->check(PermissionKind::location).state, PermissionState::absent);
    EXPECT_EQ(bare->check(PermissionKind::location).actions,
              std::vector<PermissionAction>{generalPane(QStringLiteral("Type a Place"))});
    EXPECT_FALSE(bare->check(PermissionKind::location).hint.isEmpty());

    // A typed place counts as granted, and GeoClue is not asked.
    f.defaults.setString(locationKeys::manual, QStringLiteral("  Leipzig "));
    const int asked = f.probe->questions();
    ASSERT_TRUE(refreshed(*bare));
    // Two more questions, for raw input and the keyring, and none for location.
    EXPECT_EQ(f.probe->questions(), asked + 2);
    const PermissionCheck& typed = bare->check(PermissionKind::location);
    EXPECT_EQ(typed.state, PermissionState::granted);
    // The spaces around the stored place are trimmed in the reason.
    EXPECT_EQ(typed.reason, QStringLiteral("Tesk uses the place you typed: Leipzig."));
}

TEST(PermissionsManager, CalendarsNeedASourceAndSayWhichCannotBeRead) {
    ManagerFixture f;
    auto manager = f.manager();
    manager->refresh();
    // The sources are looked at at once, on the main thread.
    const PermissionCheck& none = manager->check(PermissionKind::calendars);
    // No sources are stored yet, so the check is absent and points to the General pane.
    EXPECT_EQ(none.state, PermissionState::absent);
    EXPECT_EQ(none.actions,
              std::vector<PermissionAction>{generalPane(QStringLiteral("Add a Calendar"))});

    const QString good = f.dir.file(QStringLiteral("work.ics"));
    ASSERT_TRUE(writeFile(good, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n"));
    f.setSources({good});
    manager->refresh();
    // A single readable file is granted, and details holds one line per source.
    EXPECT_EQ(manager->check(PermissionKind::calendars).state, PermissionState::granted);
    EXPECT_EQ(manager->check(PermissionKind::calendars).reason,
              QStringLiteral("One calendar is added."));
    EXPECT_EQ(manager->check(PermissionKind::calendars).details,
              QStringList{good + QStringLiteral(": can be read")});

    const QString missing = f.dir.file(QStringLiteral("gone.ics"));
    const QString broken = f.dir.file(QStringLiteral("notes.ics"));
    ASSERT_TRUE(writeFile(broken, "these are my notes\n"));
    // A subscribed calendar whose server has not answered yet.
    LoopbackServer server;
    server.on("/secret/path.ics", [&](const httplib::Request&, httplib::Response& response) {
        // Holds the request open for up to a minute, so this address stays unfetched while the
        // test runs.
        server.waitForRelease(std::chrono::seconds(60));
        response.status = 404;
    });
    // Five entries are stored, but only four are counted and described below: the last, neither a
    // path nor an address, is left out.
    f.setSources({good, missing, broken, server.base() + QStringLiteral("/secret/path.ics"),
                  QStringLiteral("not a source")});
    LogCapture log;  // the calendar's own log lines
    // As the calendar monitor reads them; the file is parsed on a worker.
    ASSERT_TRUE(eventually([&] {
        f.calendars.readings();
        return f.calendars.status(broken).kind == CalendarSourceStatus::Kind::failing;
    }));
    manager->refresh();
    const PermissionCheck& some = manager->check(PermissionKind::calendars);
    EXPECT_EQ(some.state, PermissionState::limited);
    // Only the missing and the broken files count as unreadable; the address still waiting for its
    // server is listed but not counted, giving 2 of 4 and a limited state.
    EXPECT_EQ(some.reason, QStringLiteral("2 of 4 calendars cannot be read."));
    ASSERT_EQ(some.details.size(), 4);
    EXPECT_EQ(some.details[0], good + QStringLiteral(": can be read"));
    EXPECT_EQ(some.details[1],
              missing + QStringLiteral(": cannot be read: the file does not exist"));
    // Only the prefix is checked, since the parse error's wording comes from the calendar reader.
    EXPECT_TRUE(some.details[2].startsWith(broken + QStringLiteral(": cannot be read: ")));
    // An address shows its server only: its path may be a private link.
    EXPECT_EQ(some.details[3], server.base() + QStringLiteral("/\u2026: not fetched yet"));
    EXPECT_EQ(some.actions,
              std::vector<PermissionAction>{generalPane(QStringLiteral("Check the Calendars"))});

    // A calendar read only in part is still there, but worth a look.
    const QString dense = f.dir.file(QStringLiteral("dense.ics"));
    // The rule repeats every second, which runs into the event-instance bound and leaves the file
    // read in part.
    ASSERT_TRUE(writeFile(dense,
                          "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:d\nDTSTART:20240301T090000\n"
                          "RRULE:FREQ=SECONDLY\nEND:VEVENT\nEND:VCALENDAR\n"));
    f.setSources({good, dense});
    ASSERT_TRUE(eventually([&] {
        f.calendars.readings();
        return f.calendars.status(dense).kind == CalendarSourceStatus::Kind::partial;
    }));
    manager->refresh();
    // A partial read alone is enough to make the check limited.
    EXPECT_EQ(manager->check(PermissionKind::calendars).state, PermissionState::limited);
    EXPECT_EQ(manager->check(PermissionKind::calendars).details[1],
              dense + QStringLiteral(": read in part: ") +
                  describeCalendarBound(CalendarBound::eventInstances));

    f.setSources({missing});
    manager->refresh();
    // When every source fails the state becomes denied, and the reason uses the singular.
    EXPECT_EQ(manager->check(PermissionKind::calendars).state, PermissionState::denied);
    EXPECT_EQ(manager->check(PermissionKind::calendars).reason,
              QStringLiteral("The calendar cannot be read."));
}

TEST(PermissionsManager, OnlyTheNewestRefreshPublishes) {
    ManagerFixture f;
    auto manager = f.manager();
    f.probe->set(PermissionKind::inputMonitoring, {Status::absent, QStringLiteral("old")});
    // The first refresh's raw-input question takes the old answer and then blocks; waiting for
    // three questions makes sure it has asked all three before the answer changes.
    f.probe->holdNextRawInput();
    manager->refresh();
    ASSERT_TRUE(eventually([&] { return f.probe->questions() == 3; }));
    f.probe->set(PermissionKind::inputMonitoring, {Status::limited, QStringLiteral("new")});
    // The second refresh completes while the first one is still held.
    ASSERT_TRUE(refreshed(*manager));
    EXPECT_EQ(manager->check(PermissionKind::inputMonitoring).reason, QStringLiteral("new"));

    // The first refresh's answer comes last, and is dropped.
    f.probe->release();
    ASSERT_TRUE(eventually([&] { return f.probe->heldAnswerGiven(); }));
    // Gives any publish queued by the first refresh time to arrive, so an unchanged check shows it
    // was dropped.
    runEventsFor(100);
    EXPECT_EQ(manager->check(PermissionKind::inputMonitoring).reason, QStringLiteral("new"));
    EXPECT_EQ(manager->check(PermissionKind::inputMonitoring).state, PermissionState::limited);
    // A limited state still counts as granted.
    EXPECT_TRUE(manager->check(PermissionKind::inputMonitoring).isGranted());
}

TEST(PermissionsManager, OpensProgramsWithTheirArgumentsAndSaysWhenOneWillNotStart) {
    ManagerFixture f;
    auto manager = f.manager();
    const PermissionAction action{PermissionAction::Kind::openProgram,
                                  QStringLiteral("Open"),
                                  QStringLiteral("/usr/bin/gnome-control-center"),
                                  {QStringLiteral("location")}};
    EXPECT_TRUE(manager->open(action));
    // A General-pane action is not a program: open returns false and starts nothing, so only one
    // launch is recorded.
    EXPECT_FALSE(manager->open(generalPane(QStringLiteral("Add a Calendar"))));
    ASSERT_EQ(f.launches.started.size(), 1u);
    EXPECT_EQ(f.launches.started.front(),
              std::make_pair(action.program, QStringList{QStringLiteral("location")}));

    LogCapture log;
    f.launches.succeed = false;
    // When the launcher reports failure, open returns false and logs exactly one line.
    EXPECT_FALSE(manager->open(action));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().front().contains(QStringLiteral("could not start")));
}

}  // namespace
}  // namespace tesk::test
