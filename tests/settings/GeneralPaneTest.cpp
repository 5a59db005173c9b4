/*
 * Tests for the General pane and its cards. Each test builds a GeneralPaneFixture, which gives a
 * SettingsContext fake workspaces and service callbacks that answer from, or record into, the
 * fixture's own fields. The test then opens the pane, finds controls by accessible name with
 * named(), and clicks or types into them with QTest. It checks the preference store, the raw
 * defaults, the notifications captured by Posted, and the labels the pane shows. Some rules are
 * also checked by calling free functions such as toggledDesktop, allDisplaysDetail,
 * calendarEntryProblem and countdownFromInput directly.
 */
#include "preferences/CountdownRules.h"
#include "settings/BackgroundCard.h"
#include "settings/CountdownsCard.h"
#include "settings/GeneralPane.h"
#include "settings/SegmentedControl.h"
#include "settings/SelectionCards.h"
#include "settings/SettingsControls.h"
#include "settings/SourcesCards.h"
#include "wallpaper/CountdownText.h"
#include "wallpaper/Palette.h"
#include "wallpaper/SpacesManager.h"
#include "wallpaper/WidgetCatalog.h"
#include "wallpaper/WidgetTexts.h"

#include "SettingsFixture.h"
#include "support/Eventually.h"
#include "support/FakeWorkspaces.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <memory>

namespace tesk::test {
namespace {

// The control whose accessible name is `name`.
template <typename T>
T* named(QWidget* root, const QString& name) {
    // Returns the first match in findChildren order and skips widgets that were themselves hidden,
    // so a control swapped out for another one with the same name is not picked.
    for (T* widget : root->findChildren<T*>())
        if (widget->accessibleName() == name && !widget->isHidden())
            return widget;
    // A non-fatal failure plus nullptr, so each caller decides whether to stop with ASSERT_NE or
    // to let a later check fail.
    ADD_FAILURE() << "no control named " << name.toStdString();
    return nullptr;
}

// The notifications posted on the bus, in order.
struct Posted {
    // Only notifications posted after construction are collected, so tests create this after
    // f.pane() to leave out anything the pane posts while it is being built.
    explicit Posted(NotificationBus& bus) {
        QObject::connect(&bus, &NotificationBus::posted, &receiver,
                         [this](const QString& name) { names << name; });
    }
    // Context object for the connection: the connection is dropped when Posted is destroyed, so
    // the lambda never runs with a dangling this.
    QObject receiver;
    QStringList names;
};

// Fails and returns early on a null button. The press lands 6 pixels from the left edge at
// mid-height, which is inside any button wider than 6 pixels.
void click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// The General pane in a window of its own, as the settings window shows it.
struct GeneralPaneFixture : SettingsFixture {
    // workspaces is declared before spaces, so it is already built when spaces receives it. The
    // three workspaces with index 1 current appear in the pane as "Desktop 2, current".
    GeneralPaneFixture() : workspaces(WorkspaceInfo{3, 1}), spaces(workspaces) {
        ctx = std::make_unique<SettingsContext>(context());
        ctx->spaces = &spaces;
        // Each call is appended, so a test can check both how many calls were made and what values
        // they carried.
        ctx->services.setUsageSharing = [this](bool on) { sharing.push_back(on); };
        ctx->services.launchAtLogin = [this] { return loginEnabled; };
        // Returns the state after the request, so when loginAccepts is false the previous value
        // comes back and the pane can show the refusal.
        ctx->services.setLaunchAtLogin = [this](bool on) {
            if (loginAccepts)
                loginEnabled = on;
            return loginEnabled;
        };
        // A first field of true leaves the hide toggle usable
        // (HideDesktopFilesIsOffWhereTheDesktopDrawsNone sets it to false and the toggle is
        // disabled). The second field is the hidden state, which is echoed back from the request.
        ctx->services.readDesktopIcons = [] { return DesktopIconsState{true, false, {}}; };
        ctx->services.hideDesktopIcons = [](bool hidden) {
            return DesktopIconsState{true, hidden, {}};
        };
    }
    // The pane is built lazily, so a test can replace ctx->services entries (displayMode,
    // readDesktopIcons, and so on) before its first call.
    QWidget* pane() {
        if (!pane_) {
            pane_.reset(makeGeneralPane(*ctx));
            pane_->resize(640, 2400);
            pane_->show();
            // Waits until the desktop files card has finished its first read, so no test acts
            // while that card is still busy.
            eventually([this] {
                auto* card = pane_->findChild<DesktopFilesCard*>();
                return card && !card->isBusy();
            });
        }
        return pane_.get();
    }

    FakeWorkspaces workspaces;
    SpacesManager spaces;
    std::unique_ptr<SettingsContext> ctx;
    std::vector<bool> sharing;
    bool loginEnabled = false;
    bool loginAccepts = true;
    // Declared last so it is destroyed first, while ctx, spaces and workspaces, which the pane
    // uses, still exist.
    std::unique_ptr<QWidget> pane_;
};

// Each case uses a fresh fixture, so one case's click cannot affect another's state.
TEST(GeneralPane, EachControlWritesItsPreferenceAndPostsItsNotification) {
    struct Case {
        const char* control;
        std::function<bool(GeneralPaneFixture&)> written;
        QStringList notifications;
    };
    const QString changed = notifications::preferencesChanged;
    const std::vector<Case> cases = {
        {"24-hour clock",
         [](GeneralPaneFixture& f) {
             // Beyond the flag and its stored key, the clock text is rendered at the fixture's
             // current time, which must read 09:30 in 24-hour form.
             return f.prefs.use24HourClock() &&
                    f.defaults.boolValue(QStringLiteral("vimo.clock.24h")) == true &&
                    timeString(f.state.now(), f.prefs.use24HourClock()) == u"09:30";
         },
         {changed}},
        {"Use my region's number format",
         [](GeneralPaneFixture& f) {
             return f.prefs.useSystemNumberFormat() &&
                    f.defaults.boolValue(QStringLiteral("vimo.numbers.system")) == true;
         },
         {changed}},
        {"Imperial",
         [](GeneralPaneFixture& f) {
             return f.prefs.unitSystem() == UnitSystem::imperial &&
                    f.defaults.stringValue(QStringLiteral("vimo.units")) == u"imperial";
         },
         {changed}},
        {"Show meeting titles",
         [](GeneralPaneFixture& f) { return f.defaults.boolValue(calendarTitlesKey) == true; },
         {}},
        {"Share anonymous usage stats",
         [](GeneralPaneFixture& f) { return f.sharing == std::vector<bool>{true}; },
         {}},
    };
    for (const Case& c : cases) {
        // Cases with an empty notification list check that calendar titles and usage sharing post
        // nothing on the bus. Usage sharing is seen only through the recorded setUsageSharing
        // calls.
        GeneralPaneFixture f;
        QWidget* pane = f.pane();
        Posted posted(f.bus);
        click(named<QAbstractButton>(pane, QString::fromLatin1(c.control)));
        EXPECT_TRUE(c.written(f)) << c.control;
        EXPECT_EQ(posted.names, c.notifications) << c.control;
    }
}

TEST(GeneralPane, OpenAtLoginShowsTheStateTheServiceLeft) {
    // When accepts is false, the service keeps the old value, and the check box must show that
    // value and not the click.
    for (bool accepts : {true, false}) {
        GeneralPaneFixture f;
        f.loginAccepts = accepts;
        auto* toggle = named<QCheckBox>(f.pane(), QStringLiteral("Open at login"));
        ASSERT_NE(toggle, nullptr);
        click(toggle);
        // A refused change flips the switch back to the real state.
        EXPECT_EQ(toggle->isChecked(), accepts);
        EXPECT_EQ(f.loginEnabled, accepts);
    }
}

// The stored wish and the mode in use are separate: the segmented control reflects the defaults
// key, and the label reflects what services.displayMode reports.
TEST(GeneralPane, TheDisplayModeInUseIsShownAndTheWishIsStoredForTheNextStart) {
    GeneralPaneFixture f;
    f.defaults.setString(displayModeKey, QStringLiteral("window"));
    f.ctx->services.displayMode = [] {
        return std::optional<DisplayModeChoice>(DisplayModeChoice{
            DisplayMode::picture, PictureDesktop::xfce, QStringLiteral("xfdesktop"),
            QStringLiteral("Xfce draws icons on the desktop.")});
    };
    auto* wish = named<SegmentedControl>(f.pane(), QStringLiteral("How the wallpaper is shown"));
    ASSERT_NE(wish, nullptr);
    // Segments map to 0 automatic, 1 window and 2 picture, as the loop below confirms.
    EXPECT_EQ(wish->current(), 1);  // as stored
    auto* inUse = f.pane()->findChild<QLabel*>(QStringLiteral("displayModeInUse"));
    ASSERT_NE(inUse, nullptr);
    EXPECT_EQ(inUse->text(), QStringLiteral("Now set as the desktop's own picture. Xfce draws "
                                            "icons on the desktop."));

    // Starting from "window", every click moves to a different value, so each write can be seen in
    // the defaults.
    for (const auto& [segment, stored] :
         {std::pair{2, "picture"}, std::pair{0, "automatic"}, std::pair{1, "window"}}) {
        click(wish->segment(segment));
        EXPECT_EQ(f.defaults.stringValue(displayModeKey), QString::fromLatin1(stored));
    }
    bool toldWhen = false;
    // Passes if any label visible within the pane says the change takes effect on the next start.
    for (QLabel* label : f.pane()->findChildren<QLabel*>())
        toldWhen = toldWhen || (label->isVisibleTo(f.pane()) &&
                                label->text().contains(QStringLiteral("next time it starts")));
    EXPECT_TRUE(toldWhen);
}

TEST(GeneralPane, HideDesktopFilesShowsTheRealStateAndWhyItDiffers) {
    GeneralPaneFixture f;
    // The stub ignores the request and always reports icons still shown, along with a reason.
    f.ctx->services.hideDesktopIcons = [](bool) {
        return DesktopIconsState{true, false, QStringLiteral("The desktop did not answer.")};
    };
    auto* card = f.pane()->findChild<DesktopFilesCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->toggle()->isEnabled());
    EXPECT_FALSE(card->toggle()->isChecked());
    click(card->toggle());
    // Applying runs asynchronously, so the test waits for the card to stop being busy before
    // checking.
    ASSERT_TRUE(eventually([&] { return !card->isBusy(); }));
    // The wish is kept; the switch shows that the files still show, and why.
    EXPECT_EQ(f.defaults.boolValue(hideDesktopIconsKey), true);
    EXPECT_FALSE(card->toggle()->isChecked());
    bool noted = false;
    for (QLabel* label : card->findChildren<QLabel*>())
        noted = noted || (label->isVisible() && label->text() == u"The desktop did not answer.");
    EXPECT_TRUE(noted);
}

TEST(GeneralPane, HideDesktopFilesIsOffWhereTheDesktopDrawsNone) {
    GeneralPaneFixture f;
    f.ctx->services.readDesktopIcons = [] { return DesktopIconsState{false, false, {}}; };
    auto* card = f.pane()->findChild<DesktopFilesCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->toggle()->isEnabled());
    EXPECT_FALSE(card->toggle()->isChecked());
}

// Traced from the cases: toggling desktop 2 while all are selected gives only {2}; toggling a
// member removes it ({1,3} less 3 gives {1}); toggling the only member leaves {1}, so the
// selection never becomes empty; toggling a non-member adds it.
TEST(DesktopsCard, ToggleRule) {
    struct Case {
        DesktopSelection before;
        int n;
        DesktopSelection after;
    };
    const std::vector<Case> cases = {
        {DesktopSelection::all(), 2, DesktopSelection::of({2})},
        {DesktopSelection::of({1, 3}), 3, DesktopSelection::of({1})},
        {DesktopSelection::of({1}), 1, DesktopSelection::of({1})},
        {DesktopSelection::of({1}), 2, DesktopSelection::of({1, 2})},
        {DesktopSelection::of({1, 2, 3}), 2, DesktopSelection::of({1, 3})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toggledDesktop(c.before, c.n), c.after)
            << c.before.storageValue().toStdString() << " toggle " << c.n;
}

TEST(DesktopsCard, ChoosesDesktopsThroughTheStoreAndFollowsTheWindowManager) {
    GeneralPaneFixture f;
    QWidget* pane = f.pane();
    Posted posted(f.bus);
    // Starts from the default of all desktops, so this first click narrows the selection to
    // desktop 2 alone.
    auto* desktop2 = named<QCheckBox>(pane, QStringLiteral("Desktop 2, current"));
    click(desktop2);
    EXPECT_EQ(f.prefs.desktopSelection(), DesktopSelection::of({2}));
    EXPECT_TRUE(desktop2->isChecked());
    // The last chosen desktop stays chosen, and nothing is written.
    click(desktop2);
    EXPECT_TRUE(desktop2->isChecked());
    // Only the first click posted, which proves the refused second click wrote nothing.
    EXPECT_EQ(posted.names, QStringList{notifications::desktopSelectionChanged});
    click(named<QAbstractButton>(pane, QStringLiteral("All desktops, 3 desktops")));
    EXPECT_TRUE(f.prefs.desktopSelection().isAll());
    EXPECT_FALSE(desktop2->isChecked());

    // One desktop: only the note; none published: no card at all.
    f.workspaces.set(WorkspaceInfo{1, 0});
    auto* card = pane->findChild<DesktopsCard*>();
    EXPECT_EQ(card->count(), 1);
    EXPECT_TRUE(card->findChildren<QCheckBox*>().empty());
    f.workspaces.set(std::nullopt);
    EXPECT_TRUE(card->isHidden());
}

TEST(DisplaysCard, ListsEachScreenAndWritesOnlyConnectedOnes) {
    // One screen gets no detail text, while two or more get a monitor count.
    EXPECT_EQ(allDisplaysDetail(1), QString());
    EXPECT_EQ(allDisplaysDetail(2), QStringLiteral("2 monitors"));

    GeneralPaneFixture f;
    QWidget* pane = f.pane();
    auto* card = pane->findChild<DisplaysCard*>();
    ASSERT_NE(card, nullptr);
    // One row per screen, named and sized as the platform reports it.
    ASSERT_EQ(card->rows().size(), 2u);
    QStringList rows;
    for (const DisplayRow& row : card->rows())
        rows << row.label + QStringLiteral(" ") + row.detail;
    // Sorted so that the comparison does not depend on the order in which screens are reported.
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"DP-2 2560×1440", "eDP-1 1512×982"}));
    EXPECT_NE(named<QAbstractButton>(pane, QStringLiteral("All displays, 2 monitors")), nullptr);
    const DisplayRow& row = card->rows().front();

    Posted posted(f.bus);
    click(named<QAbstractButton>(pane, row.label + QStringLiteral(", ") + row.detail));
    EXPECT_EQ(f.prefs.displaySelection(), DisplaySelection::screen(row.id));
    EXPECT_EQ(posted.names, QStringList{notifications::displaySelectionChanged});

    // A display that went away while the window was open is not written.
    card->choose(QStringLiteral("GONE-DISPLAY"));
    EXPECT_EQ(f.prefs.displaySelection(), DisplaySelection::screen(row.id));
    EXPECT_EQ(posted.names.size(), 1);
    click(named<QAbstractButton>(pane, QStringLiteral("All displays, 2 monitors")));
    EXPECT_TRUE(f.prefs.displaySelection().isAll());
}

TEST(BackgroundCard, ModesPresetsColoursAndOpacityReachThePalette) {
    GeneralPaneFixture f;
    QWidget* pane = f.pane();
    Posted posted(f.bus);
    // Captured before any clicks, so the test can show that choosing a preset changes the resolved
    // palette.
    const Palette before = Palette::resolve(f.prefs, f.state);

    click(named<QAbstractButton>(pane, QStringLiteral("Plum")));
    EXPECT_EQ(f.prefs.backgroundHex(), QStringLiteral("#1A0F24"));
    EXPECT_NE(Palette::resolve(f.prefs, f.state).top, before.top);

    click(named<QAbstractButton>(pane, QStringLiteral("Transparent")));
    EXPECT_EQ(f.prefs.backgroundMode(), BackgroundMode::transparent);
    auto* slider = named<QSlider>(pane, QStringLiteral("Widget opacity"));
    ASSERT_NE(slider, nullptr);
    // Opacity goes up to 90%. The slider value is a percentage, stored as a fraction: 50 gives
    // 0.5, and the starting 0.35 is shown as "35%".
    EXPECT_EQ(slider->maximum(), 90);
    EXPECT_EQ(BackgroundCard::opacityText(f.prefs.transparentDim()), QStringLiteral("35%"));
    slider->setValue(50);
    EXPECT_DOUBLE_EQ(f.prefs.transparentDim(), 0.5);
    EXPECT_EQ(BackgroundCard::opacityText(0.5), QStringLiteral("50%"));

    // A colour chosen while transparent brings back the solid mode.
    pane->findChild<BackgroundCard*>()->chooseColor(QColor(0x20, 0x40, 0x60));
    EXPECT_EQ(f.prefs.backgroundMode(), BackgroundMode::solid);
    EXPECT_EQ(f.prefs.backgroundHex(), QStringLiteral("#204060"));
    // Every notification in this sequence is preferencesChanged, and there are five in total by
    // this point.
    EXPECT_EQ(posted.names.count(notifications::preferencesChanged), posted.names.size());
    EXPECT_EQ(posted.names.size(), 5);

    click(named<QAbstractButton>(pane, QStringLiteral("Time of day")));
    EXPECT_EQ(f.prefs.backgroundMode(), BackgroundMode::automatic);
}

TEST(BackgroundCard, ATypedColourThatDoesNotParseIsRefusedBesideTheField) {
    GeneralPaneFixture f;
    QWidget* pane = f.pane();
    auto* field = named<QLineEdit>(pane, QStringLiteral("Color as hexadecimal"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->selectAll();
    // G is not a hex digit, so the stored colour stays at the default while the typed text is left
    // in the field, next to an error label.
    QTest::keyClicks(field, QStringLiteral("#12345G"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(f.prefs.backgroundHex(), defaultBackgroundHex);
    EXPECT_EQ(field->text(), QStringLiteral("#12345G"));
    EXPECT_NE(named<QLabel>(pane, QStringLiteral("Type a color as # and six hex digits, such as "
                                                 "#1A0F24.")),
              nullptr);

    field->selectAll();
    // Accepted without the leading # and in lower case, then stored as "#1A0A12".
    QTest::keyClicks(field, QStringLiteral("1a0a12"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(f.prefs.backgroundHex(), QStringLiteral("#1A0A12"));
}

TEST(EventCountdownsCard, AddsEachRecurrenceAndTheWallpaperCountsDownToIt) {
    GeneralPaneFixture f;
    QWidget* pane = f.pane();
    auto* title = named<QLineEdit>(pane, QStringLiteral("Event name"));
    auto* date = named<QDateTimeEdit>(pane, QStringLiteral("Event date and time"));
    auto* repeats = named<QComboBox>(pane, QStringLiteral("Repeats"));
    auto* add = named<QPushButton>(pane, QStringLiteral("Add countdown"));
    ASSERT_TRUE(title && date && repeats && add);
    // The date starts a week ahead of now.
    EXPECT_EQ(date->dateTime(), f.state.now().addDays(7));

    const std::pair<const char*, CountdownRecurrence> kinds[] = {
        {"Launch", CountdownRecurrence::none},
        {"Standup review", CountdownRecurrence::weekly},
        {"Rent", CountdownRecurrence::monthly},
        {"Birthday", CountdownRecurrence::yearly},
    };
    // The index i also selects the Repeats item, so the combo box must list none, weekly, monthly
    // and yearly in that order.
    for (int i = 0; i < 4; ++i) {
        // A fresh Posted in each round, so every add must post exactly one preferencesChanged.
        Posted posted(f.bus);
        // Add is disabled again at the start of each round because the previous add cleared the
        // title.
        EXPECT_FALSE(add->isEnabled());
        // Spaces and tabs around the name are trimmed before the event is stored.
        QTest::keyClicks(title, QStringLiteral(" \t%1\t ").arg(QLatin1String(kinds[i].first)));
        repeats->setCurrentIndex(i);
        click(add);
        ASSERT_EQ(f.prefs.countdowns().size(), std::size_t(i + 1));
        const CountdownEvent& added = f.prefs.countdowns().back();
        EXPECT_EQ(added.title, QLatin1String(kinds[i].first));
        EXPECT_EQ(added.recurrence, kinds[i].second);
        EXPECT_EQ(added.date, f.state.now().addDays(7));
        EXPECT_EQ(posted.names, QStringList{notifications::preferencesChanged});
        // The form is ready for the next one; the date is kept.
        EXPECT_TRUE(title->text().isEmpty());
        EXPECT_EQ(repeats->currentIndex(), 0);
        EXPECT_EQ(date->dateTime(), f.state.now().addDays(7));
    }

    // Once countdowns exist, the countdowns widget is among the kinds the wallpaper draws.
    const auto drawn = orderedKinds(f.state, f.prefs, {});
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), WidgetKind::countdowns), drawn.end());
    QStringList texts;
    // Every event, whatever its recurrence, is dated seven days after now, so each text reads "· 7
    // days".
    for (const DueCountdown& due : dueCountdowns(f.prefs.countdowns(), f.state.now()))
        texts << countdownText(due.event, due.effective, f.state.now());
    EXPECT_EQ(texts, (QStringList{"Launch · 7 days", "Standup review · 7 days", "Rent · 7 days",
                                  "Birthday · 7 days"}));

    // Each row removes its own event.
    click(named<QAbstractButton>(pane, QStringLiteral("Remove Rent")));
    ASSERT_EQ(f.prefs.countdowns().size(), 3u);
    for (const CountdownEvent& event : f.prefs.countdowns())
        EXPECT_NE(event.title, QStringLiteral("Rent"));
}

TEST(EventCountdownsCard, RefusesAnEmptyTitleOrAnInvalidDateWithAMessage) {
    GeneralPaneFixture f;
    QWidget* pane = f.pane();
    auto* title = named<QLineEdit>(pane, QStringLiteral("Event name"));
    ASSERT_NE(title, nullptr);
    // A title of only whitespace counts as empty. Add is disabled, and Return stores nothing but
    // shows a message instead.
    QTest::keyClicks(title, QStringLiteral(" \t "));
    EXPECT_FALSE(named<QPushButton>(pane, QStringLiteral("Add countdown"))->isEnabled());
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_TRUE(f.prefs.countdowns().empty());
    EXPECT_NE(named<QLabel>(pane, QStringLiteral("Give the event a name.")), nullptr);

    // An invalid QDateTime is reported as a problem on the date field, with its own message, and
    // not as an event.
    const auto noDate =
        countdownFromInput(QStringLiteral("Launch"), QDateTime(), CountdownRecurrence::none);
    ASSERT_TRUE(std::holds_alternative<CountdownInputProblem>(noDate));
    EXPECT_EQ(std::get<CountdownInputProblem>(noDate).field, CountdownInputProblem::Field::date);
    EXPECT_EQ(std::get<CountdownInputProblem>(noDate).message,
              QStringLiteral("Pick a valid date and time."));
}

TEST(CalendarSourcesCard, RefusesWhatCannotBeReadAndShowsEachSourcesState) {
    GeneralPaneFixture f;
    const QString ics = f.dir.file(QStringLiteral("work.ics"));
    {
        QFile file(ics);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    }
    struct Case {
        QString text;
        bool accepted;
    };
    // Accepted: an existing local file, webcal and https. Refused: a missing file, a directory,
    // ftp, a relative path, a scheme with no host, and blank text.
    const std::vector<Case> cases = {
        {ics, true},
        {QStringLiteral("webcal://calendar.example.org/u/123/basic.ics"), true},
        {QStringLiteral("https://calendar.example.org/team.ics"), true},
        {f.dir.file(QStringLiteral("missing.ics")), false},
        {f.dir.path(), false},
        {QStringLiteral("ftp://calendar.example.org/team.ics"), false},
        {QStringLiteral("relative/work.ics"), false},
        {QStringLiteral("https://"), false},
        {QStringLiteral("   "), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!calendarEntryProblem(c.text).has_value(), c.accepted) << c.text.toStdString();

    // The stub gives the local file "readable", webcal addresses "partial", and every other entry
    // "failing" with a reason.
    f.ctx->services.calendarSourceState = [&](const QString& entry) {
        if (entry == ics)
            return CalendarSourceState{CalendarSourceState::Kind::readable, {}};
        if (entry.startsWith(QStringLiteral("webcal:")))
            return CalendarSourceState{CalendarSourceState::Kind::partial,
                                       QStringLiteral("it holds more events than are read")};
        return CalendarSourceState{CalendarSourceState::Kind::failing,
                                   QStringLiteral("the server answered 404")};
    };
    auto* card = f.pane()->findChild<CalendarSourcesCard*>();
    ASSERT_NE(card, nullptr);
    auto* address = named<QLineEdit>(card, QStringLiteral("Calendar address"));
    QTest::keyClicks(address, QStringLiteral("ftp://calendar.example.org/team.ics"));
    // A refused entry leaves the typed text in place and shows the reason, whereas an accepted one
    // clears the field.
    QTest::keyClick(address, Qt::Key_Return);
    EXPECT_TRUE(card->entries().isEmpty());
    EXPECT_EQ(address->text(), QStringLiteral("ftp://calendar.example.org/team.ics"));
    EXPECT_NE(
        named<QLabel>(card, QStringLiteral("Only webcal, https and http addresses can be read.")),
        nullptr);

    EXPECT_TRUE(card->addEntry(ics));
    address->clear();
    QTest::keyClicks(address, QStringLiteral("https://calendar.example.org/team.ics"));
    QTest::keyClick(address, Qt::Key_Return);
    EXPECT_TRUE(address->text().isEmpty());
    EXPECT_EQ(card->entries(),
              (QStringList{ics, QStringLiteral("https://calendar.example.org/team.ics")}));
    // addEntry returns false for an entry that is already listed, and the list does not change.
    EXPECT_FALSE(card->addEntry(ics));  // already listed
    EXPECT_NE(named<QLabel>(card, QStringLiteral("Read")), nullptr);
    EXPECT_NE(named<QLabel>(card, QStringLiteral("Cannot be read: the server answered 404")),
              nullptr);

    EXPECT_TRUE(card->addEntry(QStringLiteral("webcal://calendar.example.org/u/123/basic.ics")));
    EXPECT_NE(
        named<QLabel>(card, QStringLiteral("Read in part: it holds more events than are read")),
        nullptr);

    // Removing an entry keeps the remaining entries in their existing order.
    click(named<QAbstractButton>(card, QStringLiteral("Remove ") + ics));
    EXPECT_EQ(card->entries(),
              (QStringList{QStringLiteral("https://calendar.example.org/team.ics"),
                           QStringLiteral("webcal://calendar.example.org/u/123/basic.ics")}));
}

TEST(LocationCard, StoresTheTypedPlaceAndShowsWhatBecameOfIt) {
    GeneralPaneFixture f;
    QString manual;
    std::optional<QString> problem;
    // The callbacks read and write local variables, so the test can change the reported status
    // between refreshes.
    f.ctx->services.manualLocation = [&] { return manual; };
    f.ctx->services.setManualLocation = [&](const QString& text) { manual = text; };
    f.ctx->services.locationStatus = [&] { return LocationStatus{std::nullopt, problem}; };
    auto* card = f.pane()->findChild<LocationCard*>();
    ASSERT_NE(card, nullptr);
    auto* field = named<QLineEdit>(card, QStringLiteral("Location"));
    // Stored trimmed, while the field keeps the text exactly as typed.
    QTest::keyClicks(field, QStringLiteral("  Atlantis "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(manual, QStringLiteral("Atlantis"));
    // A status with neither a place nor a problem is shown as an ongoing lookup.
    EXPECT_NE(named<QLabel>(card, QStringLiteral("Looking it up…")), nullptr);

    problem = QStringLiteral("No place called Atlantis was found.");
    // The card reads the status again only when refresh is called, and then shows the problem
    // text.
    card->refresh();
    EXPECT_NE(named<QLabel>(card, *problem), nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("  Atlantis "));
}

}  // namespace
}  // namespace tesk::test
