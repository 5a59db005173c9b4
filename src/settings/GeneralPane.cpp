/*
 * Builds the General settings pane as a vertical stack of cards, each control writing straight to
 * the preferences store, the defaults store or the settings services when changed. The
 * desktop-files card reads and changes icon visibility on a pool thread and shows the result on
 * the main thread, with its switch disabled meanwhile. The display-mode card only stores a wish
 * that the next start follows. At the end the pane resyncs its clock switch and unit picker
 * whenever the preferences store reports a change.
 */
#include "settings/GeneralPane.h"

#include "model/AppState.h"
#include "platform/DefaultsStore.h"
#include "preferences/PreferencesStore.h"
#include "settings/BackgroundCard.h"
#include "settings/CountdownsCard.h"
#include "settings/NumberFormatCard.h"
#include "settings/SelectionCards.h"
#include "settings/SettingsControls.h"
#include "settings/SourcesCards.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

namespace tesk {

namespace {

// The desktop folder as a user writes it, "~/Desktop".
QString desktopFolderText() {
    // Only a path under the home folder gets the tilde: with home /home/u and folder
    // /home/u/Desktop, mid(home.size()) leaves "/Desktop", giving "~/Desktop". An empty location
    // falls back to that same text; any other path is shown whole.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString home = QDir::homePath();
    // Testing home plus a slash keeps a sibling folder such as /home/u2 from being taken as lying
    // under /home/u.
    if (folder.startsWith(home + u'/'))
        return QStringLiteral("~") + folder.mid(home.size());
    return folder.isEmpty() ? QStringLiteral("~/Desktop") : folder;
}

// With context as the receiver, the write stops being called once that object is destroyed.
QCheckBox* boundSwitch(bool checked, QObject* context, std::function<void(bool)> write) {
    QCheckBox* box = makeSwitch(checked);
    QObject::connect(box, &QCheckBox::toggled, context, std::move(write));
    return box;
}

Card* launchCard(SettingsServices& services) {
    QCheckBox* box = makeSwitch(services.launchAtLogin());
    // The service returns the state it actually reached; when that differs from the request the
    // box is set back to it with signals blocked, so this handler does not run a second time.
    // services is captured by reference and must outlive the switch.
    QObject::connect(box, &QCheckBox::toggled, box, [box, &services](bool on) {
        const bool now = services.setLaunchAtLogin(on);
        if (now != on) {
            QSignalBlocker blocker(box);
            box->setChecked(now);
        }
    });
    return settingCard(
        QStringLiteral("power"), QCoreApplication::translate("GeneralPane", "Open at login"),
        QCoreApplication::translate("GeneralPane",
                                    "Keep your wallpaper alive — Tesk reopens automatically "
                                    "after every reboot or logout."),
        box);
}

}  // namespace

DesktopFilesCard::DesktopFilesCard(DefaultsStore& defaults, SettingsServices& services,
                                   QWidget* parent)
    : Card(parent), defaults_(defaults), services_(services) {
    // The switch starts from the stored wish; the run() at the end of the constructor replaces it
    // with what the desktop really shows.
    switch_ = makeSwitch(defaults_.boolValue(hideDesktopIconsKey).value_or(false));
    content()->addWidget(
        settingRow(QStringLiteral("eye.slash"),
                   QCoreApplication::translate("GeneralPane", "Hide Desktop files"),
                   QCoreApplication::translate(
                       "GeneralPane",
                       "Hides folders and files via the file manager — they are removed, not "
                       "covered by Tesk. Still in %1 when you turn this off. The file manager "
                       "restarts briefly when you change this.")
                       .arg(desktopFolderText()),
                   switch_));
    note_ = secondaryLabel(QString(), 11, QFont::Normal);
    note_->setContentsMargins(kRowIndent, 0, 0, 0);
    content()->addWidget(note_);
    // A toggle first stores the wish, then applies it on a worker thread; show() later compares
    // that wish with the reached state.
    connect(switch_, &QCheckBox::toggled, this, [this](bool hidden) {
        defaults_.setBool(hideDesktopIconsKey, hidden);
        run([hide = services_.hideDesktopIcons, hidden] { return hide(hidden); });
    });
    // The first read starts at construction, so the switch stays disabled behind a checking note
    // until the real state arrives.
    run(services_.readDesktopIcons);
}

void DesktopFilesCard::run(std::function<DesktopIconsState()> work) {
    busy_ = true;
    switch_->setEnabled(false);
    note_->setText(QCoreApplication::translate("GeneralPane", "Checking your desktop…"));
    note_->show();
    QPointer<DesktopFilesCard> self(this);
    // The work runs on the global thread pool; its result is posted to the application object's
    // thread with a queued call, and the QPointer drops it if the card was destroyed in the
    // meantime.
    QThreadPool::globalInstance()->start([work = std::move(work), self] {
        const DesktopIconsState state = work();
        QMetaObject::invokeMethod(
            qApp,
            [self, state] {
                if (self)
                    self->show(state);
            },
            Qt::QueuedConnection);
    });
}

void DesktopFilesCard::show(const DesktopIconsState& state) {
    busy_ = false;
    {
        // Blocking signals keeps this update from counting as a user toggle, which would store and
        // apply the value again. The switch shows hidden only when the feature is supported.
        QSignalBlocker blocker(switch_);
        switch_->setChecked(state.supported && state.hidden);
    }
    // An unsupported desktop leaves the switch disabled for good, since no later run is started
    // from here.
    switch_->setEnabled(state.supported);
    const bool wish = defaults_.boolValue(hideDesktopIconsKey).value_or(false);
    QString note;
    // The first matching case wins: unsupported desktop, then the service's problem text, then a
    // mismatch between the stored wish and the reached state. With none, the note is empty and
    // hidden.
    if (!state.supported)
        note = QCoreApplication::translate("GeneralPane",
                                           "Your desktop shows no files that Tesk can hide.");
    else if (!state.problem.isEmpty())
        note = state.problem;
    else if (wish != state.hidden)
        note = wish ? QCoreApplication::translate(
                          "GeneralPane", "Your desktop files still show: hiding them did not work.")
                    : QCoreApplication::translate(
                          "GeneralPane",
                          "Your desktop files are still hidden: showing them did "
                          "not work.");
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
}

namespace {

// How the wallpaper reaches the desktop: in use now and why, and the user's
// wish, which the next start follows.
QWidget* displayModeCard(DefaultsStore& defaults, SettingsServices& services) {
    // The order must match the segment labels below, since segment index i maps to preferences[i].
    const std::array preferences{ModePreference::automatic, ModePreference::window,
                                 ModePreference::picture};
    auto* wish = new SegmentedControl({QCoreApplication::translate("GeneralPane", "Automatic"),
                                       QCoreApplication::translate("GeneralPane", "Own window"),
                                       QCoreApplication::translate("GeneralPane", "Picture")});
    // An absent or unrecognised stored name falls back to automatic.
    const ModePreference stored =
        modePreferenceFrom(defaults.stringValue(displayModeKey).value_or(QString()))
            .value_or(ModePreference::automatic);
    // The selected segment is the stored preference's position in the array, so picture selects
    // segment 2.
    wish->setCurrent(
        int(std::find(preferences.begin(), preferences.end(), stored) - preferences.begin()));
    QString inUse;
    // Without a current choice from the services, inUse stays empty and its label is hidden.
    if (const std::optional<DisplayModeChoice> choice = services.displayMode())
        inUse =
            (choice->mode == DisplayMode::picture
                 ? QCoreApplication::translate("GeneralPane",
                                               "Now set as the desktop's own picture. ")
                 : QCoreApplication::translate(
                       "GeneralPane", "Now drawn in a window of its own under your windows. ")) +
            choice->reason;
    auto* card =
        settingCard(QStringLiteral("display.2"),
                    QCoreApplication::translate("GeneralPane", "Wallpaper on the desktop"),
                    QCoreApplication::translate(
                        "GeneralPane",
                        "Where the desktop draws icons, Tesk sets its wallpaper as the desktop's "
                        "picture so that the icons stay on top."),
                    wish);
    wish->setAccessibleName(
        QCoreApplication::translate("GeneralPane", "How the wallpaper is shown"));
    auto* state = secondaryLabel(inUse, 11, QFont::Normal);
    state->setObjectName(QStringLiteral("displayModeInUse"));
    state->setContentsMargins(kRowIndent, 0, 0, 0);
    state->setVisible(!inUse.isEmpty());
    card->content()->addWidget(state);
    auto* later = secondaryLabel(
        QCoreApplication::translate("GeneralPane", "Tesk follows this the next time it starts."),
        11, QFont::Normal);
    later->setContentsMargins(kRowIndent, 0, 0, 0);
    // Hidden until the user picks a mode, since only a change needs the restart note.
    later->hide();
    card->content()->addWidget(later);
    // Choosing only records the wish and reveals the restart note; the mode in use is left as it
    // is. preferences is captured by value because the array is local to this function.
    QObject::connect(wish, &SegmentedControl::chosen, card, [&defaults, preferences, later](int i) {
        defaults.setString(displayModeKey, modePreferenceName(preferences[size_t(i)]));
        later->show();
    });
    return card;
}

}  // namespace

QWidget* makeGeneralPane(SettingsContext& context) {
    PreferencesStore& prefs = context.prefs;
    SettingsServices& services = context.services;
    // layout is null until paneStack sets it, and every card below is added to that layout.
    QBoxLayout* layout = nullptr;
    QWidget* pane = paneStack(layout);
    layout->addWidget(
        paneHeader(QCoreApplication::translate("GeneralPane", "General"),
                   QCoreApplication::translate("GeneralPane", "App behavior and appearance.")));
    layout->addWidget(launchCard(services));

    DefaultsStore& defaults = context.defaults;
    // Meeting titles default to off when the key is missing.
    layout->addWidget(settingCard(
        QStringLiteral("calendar"),
        QCoreApplication::translate("GeneralPane", "Show meeting titles"),
        QCoreApplication::translate(
            "GeneralPane", "Off by default. Tesk reads only timing unless you turn this on."),
        boundSwitch(defaults.boolValue(calendarTitlesKey).value_or(false), pane,
                    [&defaults](bool on) { defaults.setBool(calendarTitlesKey, on); })));

    QCheckBox* clock = boundSwitch(prefs.use24HourClock(), pane,
                                   [&prefs](bool on) { prefs.setUse24HourClock(on); });
    layout->addWidget(settingCard(
        QStringLiteral("clock"), QCoreApplication::translate("GeneralPane", "24-hour clock"),
        QCoreApplication::translate("GeneralPane", "Show the clock as 14:30 instead of 2:30."),
        clock));

    // The card is created without a parent; adding it to the layout gives it one.
    layout->addWidget(new DesktopFilesCard(defaults, services));

    layout->addWidget(
        settingCard(QStringLiteral("chart.bar"),
                    QCoreApplication::translate("GeneralPane", "Share anonymous usage stats"),
                    QCoreApplication::translate(
                        "GeneralPane",
                        "Only counts such as app opened or pet turned on, with no identifiers, "
                        "no personal data and nothing from your widgets or API keys. They help "
                        "decide what to build next."),
                    boundSwitch(services.usageSharing(), pane,
                                [&services](bool on) { services.setUsageSharing(on); })));

    layout->addWidget(new DisplaysCard(
        QCoreApplication::translate("GeneralPane", "Show Tesk on"),
        QCoreApplication::translate(
            "GeneralPane", "Pick a monitor, or show your wallpaper on every display at once."),
        prefs, context.identities, [&prefs] { return prefs.displaySelection(); },
        [&prefs](const DisplaySelection& s) { prefs.setDisplaySelection(s); }));
    layout->addWidget(new DesktopsCard(
        QCoreApplication::translate("GeneralPane", "Show Tesk on desktops"),
        QCoreApplication::translate(
            "GeneralPane",
            "Your workspaces — keep Tesk on every one, or pick the ones you want it "
            "on."),
        prefs, context.spaces, [&prefs] { return prefs.desktopSelection(); },
        [&prefs](const DesktopSelection& s) { prefs.setDesktopSelection(s); }));

    layout->addWidget(new BackgroundCard(prefs));
    layout->addWidget(displayModeCard(defaults, services));

    // Index 1 means imperial and 0 metric; the starting segment is set by sync() below, not here.
    auto* units = new SegmentedControl({QCoreApplication::translate("GeneralPane", "Metric"),
                                        QCoreApplication::translate("GeneralPane", "Imperial")});
    units->setFixedWidth(190);
    layout->addWidget(settingCard(
        QStringLiteral("ruler"), QCoreApplication::translate("GeneralPane", "Units"),
        QCoreApplication::translate(
            "GeneralPane", "Temperature and distance — weather, cursor travel, and the ISS."),
        units));
    // The connection uses pane as context, so it ends with the pane.
    QObject::connect(units, &SegmentedControl::chosen, pane, [&prefs](int index) {
        prefs.setUnitSystem(index == 1 ? UnitSystem::imperial : UnitSystem::metric);
    });

    layout->addWidget(new NumberFormatCard(prefs));

    // The countdowns card asks the app state for the time on each call rather than keeping one
    // fixed value.
    layout->addWidget(
        new EventCountdownsCard(prefs, [&state = context.state] { return state.now(); }));
    layout->addWidget(new LocationCard(services));
    layout->addWidget(new CalendarSourcesCard(defaults, services));

    // The store can change elsewhere (the preferences file); the controls follow.
    auto sync = [&prefs, clock, units] {
        // Blocking the clock's signals keeps the resync from writing the same value back through
        // its toggled handler.
        QSignalBlocker blocker(clock);
        clock->setChecked(prefs.use24HourClock());
        units->setCurrent(prefs.unitSystem() == UnitSystem::imperial ? 1 : 0);
    };
    QObject::connect(&prefs, &PreferencesStore::changed, pane, sync);
    // The first call sets both controls from the store, including the unit picker, which nothing
    // else initialises.
    sync();
    return pane;
}

}  // namespace tesk
