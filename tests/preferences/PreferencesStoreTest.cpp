/*
 * Checks how the preferences store reads a JSON defaults file, falls back when a value is missing
 * or unreadable, and writes values back. Each test can write the file by hand, then opens a fresh
 * DefaultsStore and PreferencesStore on it through the fixture, so reopening shows what the
 * previous store wrote. The fixture records every name posted on the notification bus and counts
 * the store's changed signal, so tests can assert which notification each setter sends. The tests
 * expect reading to write nothing. They also expect a setter to rewrite the file while keeping
 * entries the store could not read.
 */
#include "preferences/PreferencesStore.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include "support/Files.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimeZone>
#include <functional>
#include <memory>

namespace tesk {
namespace {

namespace keys = preferenceKeys;

// Member order matters: prefs is declared last, so it is destroyed first, before the DefaultsStore
// and the bus it was given references to.
class PreferencesStoreTest : public ::testing::Test {
protected:
    PreferencesStoreTest() {
        // The connection has no context object, so it lasts as long as bus, which is a member and
        // so never outlives the fixture whose posted list the lambda appends to.
        QObject::connect(&bus, &NotificationBus::posted,
                         [this](const QString& name) { posted.append(name); });
    }

    // Writes the defaults file as a user (or an earlier run) left it.
    void writeDefaults(const QByteArray& json) { ASSERT_TRUE(test::writeFile(path, json)); }

    // localeUnits is what the store falls back on when the file has no readable unit system, so
    // tests pass imperial to see the fallback.
    PreferencesStore& open(UnitSystem localeUnits = UnitSystem::metric) {
        // The old store goes first because it holds a reference to *defaults; replacing defaults
        // while the old store still existed would leave that reference dangling.
        prefs.reset();
        defaults = std::make_unique<DefaultsStore>(path);
        prefs = std::make_unique<PreferencesStore>(*defaults, bus, localeUnits);
        // Each new store gets its own connection, and changes is not reset here, so tests that
        // count changes reset it themselves or open only once.
        QObject::connect(prefs.get(), &PreferencesStore::changed, [this] { ++changes; });
        return *prefs;
    }

    // Reads the file from disk each time, so it shows what the store wrote, not what it holds in
    // memory.
    QJsonObject stored() const { return test::readJsonObject(path); }

    test::TempDir dir;
    // The path sits in a subfolder that does not exist yet, which lets the fresh-user test check
    // that reading alone creates no file.
    QString path = dir.file(QStringLiteral("Vimo/defaults.json"));
    NotificationBus bus;
    // Names posted on the bus, in order, across every store the test opens.
    QStringList posted;
    // Count of changed signals from every store opened through open().
    int changes = 0;
    std::unique_ptr<DefaultsStore> defaults;
    std::unique_ptr<PreferencesStore> prefs;
};

TEST_F(PreferencesStoreTest, AFreshUserGetsTheDefaults) {
    // Imperial is passed so the unit assertion below proves the locale fallback, as metric would
    // match a plain default too.
    PreferencesStore& store = open(UnitSystem::imperial);

    for (WidgetKind kind : allWidgetKinds()) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        // Only these two kinds start off; every other kind starts as always.
        const bool offByDefault = kind == WidgetKind::desktop || kind == WidgetKind::reminders;
        EXPECT_EQ(store.placement(kind),
                  offByDefault ? WidgetPlacement::off : WidgetPlacement::always);
        // These six kinds default to small and every other kind to medium.
        const bool small = kind == WidgetKind::weather || kind == WidgetKind::currentApp ||
                           kind == WidgetKind::topApp || kind == WidgetKind::rhythm ||
                           kind == WidgetKind::sun || kind == WidgetKind::airQuality;
        EXPECT_EQ(store.size(kind), small ? WidgetSizeOption::small : WidgetSizeOption::medium);
    }
    EXPECT_EQ(store.layoutMode(), WidgetLayoutMode::automatic);
    EXPECT_TRUE(store.customOrder().isEmpty());
    EXPECT_FALSE(store.petEnabled());
    EXPECT_EQ(store.petKind(), PetKind::cat);
    EXPECT_EQ(store.petSize(), PetSize::medium);
    EXPECT_TRUE(store.petDisplaySelection().isAll());
    EXPECT_TRUE(store.petDesktopSelection().isAll());
    EXPECT_EQ(store.backgroundMode(), BackgroundMode::solid);
    EXPECT_EQ(store.backgroundHex(), QStringLiteral("#0D0F1F"));
    EXPECT_EQ(store.transparentDim(), 0.35);
    EXPECT_FALSE(store.useSystemNumberFormat());
    EXPECT_FALSE(store.use24HourClock());
    EXPECT_EQ(store.unitSystem(), UnitSystem::imperial);
    EXPECT_TRUE(store.displaySelection().isAll());
    EXPECT_TRUE(store.desktopSelection().isAll());
    EXPECT_TRUE(store.countdowns().empty());
    // Reading alone writes nothing.
    EXPECT_FALSE(QFile::exists(path));
    // Nothing was stored, so a store reopened with a metric locale reads metric: the fallback is
    // taken afresh on each open.
    EXPECT_EQ(open(UnitSystem::metric).unitSystem(), UnitSystem::metric);
}

TEST_F(PreferencesStoreTest, StoredUnitsWinOverTheLocaleUnlessUnreadable) {
    writeDefaults(R"({"vimo.units": "metric"})");
    // A readable stored value wins: the file says metric, and the imperial locale is ignored.
    EXPECT_EQ(open(UnitSystem::imperial).unitSystem(), UnitSystem::metric);
    writeDefaults(R"({"vimo.units": "kelvin"})");
    // "kelvin" is not a unit system the store reads, so it falls back to the locale.
    EXPECT_EQ(open(UnitSystem::imperial).unitSystem(), UnitSystem::imperial);
}

// The file has group entries: "saas" for placement and size, "aiUsage" for size. The assertions
// show "saas" covers chartmogul, lemonsqueezy and dodo, while openai, claude and revenue keep
// their defaults for placement.
TEST_F(PreferencesStoreTest, GroupEntriesStandInForTheirKinds) {
    writeDefaults(R"({"vimo.widgets.placements": {"saas": "off"},
                      "vimo.widgets.sizes": {"aiUsage": "large", "saas": "small",
                                             "dodo": "medium", "weather": "large"}})");
    PreferencesStore& store = open();

    for (WidgetKind kind : {WidgetKind::chartmogul, WidgetKind::lemonsqueezy, WidgetKind::dodo}) {
        EXPECT_EQ(store.placement(kind), WidgetPlacement::off);
    }
    EXPECT_EQ(store.placement(WidgetKind::openai), WidgetPlacement::always);
    EXPECT_EQ(store.placement(WidgetKind::claude), WidgetPlacement::always);
    EXPECT_EQ(store.placement(WidgetKind::revenue), WidgetPlacement::always);

    EXPECT_EQ(store.size(WidgetKind::chartmogul), WidgetSizeOption::small);
    EXPECT_EQ(store.size(WidgetKind::dodo), WidgetSizeOption::medium);  // its own entry first
    // claude has no entry of its own and takes large from the "aiUsage" group entry.
    EXPECT_EQ(store.size(WidgetKind::claude), WidgetSizeOption::large);
    // weather's own entry overrides its small default.
    EXPECT_EQ(store.size(WidgetKind::weather), WidgetSizeOption::large);

    // A kind's own entry beats its group's.
    store.set(WidgetKind::dodo, WidgetPlacement::always);
    // The kind's own entry now decides, although the group entry still says off.
    EXPECT_EQ(store.placement(WidgetKind::dodo), WidgetPlacement::always);
    EXPECT_EQ(store.placement(WidgetKind::chartmogul), WidgetPlacement::off);
    // set writes only the kind's own key; the group entry stays as the user left it, so other
    // kinds in the group still read off.
    EXPECT_EQ(stored().value(keys::placements).toObject(),
              (QJsonObject{{"saas", "off"}, {"dodo", "always"}}));
}

// Only the exact text "off" hides a widget: "hidden" reads as always, and desktop's stored
// "always" overrides its off default.
TEST_F(PreferencesStoreTest, AnyPlacementTextButOffShowsTheWidget) {
    writeDefaults(R"({"vimo.widgets.placements":
                      {"clock": "hidden", "weather": "off", "desktop": "always", "meeting": 3}})");
    test::LogCapture log;
    PreferencesStore& store = open();

    EXPECT_EQ(store.placement(WidgetKind::clock), WidgetPlacement::always);
    EXPECT_EQ(store.placement(WidgetKind::weather), WidgetPlacement::off);
    EXPECT_EQ(store.placement(WidgetKind::desktop), WidgetPlacement::always);
    // Not a text: skipped, so the kind keeps its default, and kept in the file.
    EXPECT_EQ(store.placement(WidgetKind::meeting), WidgetPlacement::always);
    // Setting an unrelated kind rewrites the placements object, and the non-text entry for meeting
    // must come through unchanged.
    store.set(WidgetKind::rhythm, WidgetPlacement::off);
    EXPECT_EQ(stored().value(keys::placements).toObject().value("meeting"), QJsonValue(3));
}

// Each size entry is read on its own: "huge" and 7 are skipped, so weather keeps its small default
// and rss its medium one, while clock's readable entry applies.
TEST_F(PreferencesStoreTest, AnUnreadableSizeEntryIsSkippedAloneAndKept) {
    writeDefaults(R"({"vimo.widgets.sizes": {"clock": "large", "weather": "huge", "rss": 7}})");
    test::LogCapture log;
    PreferencesStore& store = open();

    EXPECT_EQ(store.size(WidgetKind::clock), WidgetSizeOption::large);
    EXPECT_EQ(store.size(WidgetKind::weather), WidgetSizeOption::small);
    EXPECT_EQ(store.size(WidgetKind::rss), WidgetSizeOption::medium);
    // The store logs the key whose entries it could not read.
    EXPECT_TRUE(log.contains(QStringLiteral("vimo.widgets.sizes")));

    store.setSize(WidgetKind::iss, WidgetSizeOption::small);
    // All three original entries survive, unreadable ones included, with the new iss entry added
    // beside them.
    EXPECT_EQ(stored().value(keys::sizes).toObject(),
              (QJsonObject{{"clock", "large"}, {"weather", "huge"}, {"rss", 7}, {"iss", "small"}}));

    // Setting the kind anew replaces its unreadable entry.
    store.setSize(WidgetKind::weather, WidgetSizeOption::large);
    EXPECT_EQ(stored().value(keys::sizes).toObject().value("weather"), QJsonValue("large"));
    // A new store on the same file reads the replaced entry.
    EXPECT_EQ(open().size(WidgetKind::weather), WidgetSizeOption::large);
}

TEST_F(PreferencesStoreTest, CustomOrderKeepsEntriesThatAreNoText) {
    // Two of the four entries are not text.
    writeDefaults(R"({"vimo.widgets.customOrder": ["quote", 5, "clock", null]})");
    test::LogCapture log;
    PreferencesStore& store = open();
    // The non-text entries are dropped from the list the store hands out.
    EXPECT_EQ(store.customOrder(), (QStringList{"quote", "clock"}));

    store.setCustomOrder({QStringLiteral("iss"), QStringLiteral("quote")});

    EXPECT_EQ(store.customOrder(), (QStringList{"iss", "quote"}));
    // Written back, the new texts come first and the skipped entries follow in their original
    // order: {"iss","quote"} plus 5 and null gives ["iss","quote",5,null].
    EXPECT_EQ(stored().value(keys::customOrder).toArray(),
              (QJsonArray{"iss", "quote", 5, QJsonValue()}));
}

TEST_F(PreferencesStoreTest, ResetCustomOrderRemovesTheKey) {
    PreferencesStore& store = open();
    store.setCustomOrder({QStringLiteral("clock")});
    ASSERT_TRUE(stored().contains(keys::customOrder));
    // Cleared so only the reset's notification is checked.
    posted.clear();

    store.resetCustomOrder();

    EXPECT_TRUE(store.customOrder().isEmpty());
    // The key is removed from the file, not written as an empty array.
    EXPECT_FALSE(stored().contains(keys::customOrder));
    EXPECT_EQ(posted, QStringList{notifications::preferencesChanged});
    // A reopened store also reads an empty order, since the key is gone.
    EXPECT_TRUE(open().customOrder().isEmpty());
}

TEST_F(PreferencesStoreTest, LayoutModeReadsManualOnlyFromManual) {
    writeDefaults(R"({"vimo.widgets.layoutMode": "manual"})");
    EXPECT_EQ(open().layoutMode(), WidgetLayoutMode::manual);
    writeDefaults(R"({"vimo.widgets.layoutMode": "Manual"})");
    // Matching is case-sensitive: "Manual" is not "manual" and reads as automatic.
    EXPECT_EQ(open().layoutMode(), WidgetLayoutMode::automatic);
}

// Every value here has the wrong JSON type or an unknown text, so each reads as its default. The
// file keeps them until their own setter writes.
TEST_F(PreferencesStoreTest, WrongTypedScalarsReadAsDefaultsAndStayUntilSet) {
    writeDefaults(R"({"vimo.pet.enabled": "yes", "vimo.background.transparentDim": "0.5",
                      "vimo.pet.kind": "dragon", "vimo.clock.24h": 1,
                      "vimo.display.selection": 4, "vimo.widgets.sizes": ["large"],
                      "vimo.countdowns": {"title": "Trip", "date": 5}})");
    test::LogCapture log;
    PreferencesStore& store = open();
    EXPECT_FALSE(store.petEnabled());
    EXPECT_EQ(store.transparentDim(), 0.35);
    EXPECT_EQ(store.petKind(), PetKind::cat);
    EXPECT_FALSE(store.use24HourClock());
    EXPECT_TRUE(store.displaySelection().isAll());
    EXPECT_EQ(store.size(WidgetKind::clock), WidgetSizeOption::medium);
    EXPECT_TRUE(store.countdowns().empty());
    // Countdowns stored as an object rather than an array are logged with this message.
    EXPECT_TRUE(log.contains(QStringLiteral("vimo.countdowns is not a JSON array")));

    // A setter for an unrelated key rewrites the file, and every wrong-typed value below must
    // survive that rewrite as it was.
    store.setUnitSystem(UnitSystem::metric);
    QJsonObject file = stored();
    EXPECT_EQ(file.value(keys::petEnabled), QJsonValue("yes"));
    EXPECT_EQ(file.value(keys::transparentDim), QJsonValue("0.5"));
    EXPECT_EQ(file.value(keys::petKind), QJsonValue("dragon"));
    EXPECT_EQ(file.value(keys::use24HourClock), QJsonValue(1));
    EXPECT_EQ(file.value(keys::sizes), QJsonValue(QJsonArray{"large"}));
    EXPECT_TRUE(file.value(keys::countdowns).isObject());

    // Setting the key itself replaces the wrong-typed value with a proper boolean.
    store.setPetEnabled(true);
    EXPECT_EQ(stored().value(keys::petEnabled), QJsonValue(true));
}

// The test expects "3,1,,word" to read as desktops 1 and 3, with the empty and non-numeric parts
// skipped, and "word" alone, which yields no number, to read as all desktops.
TEST_F(PreferencesStoreTest, DesktopSelectionsAreReadLenientlyAndWrittenBackSorted) {
    writeDefaults(
        R"({"vimo.desktop.selection": "3,1,,word", "vimo.pet.desktop.selection": "word"})");
    PreferencesStore& store = open();
    EXPECT_EQ(store.desktopSelection(), DesktopSelection::of({1, 3}));
    EXPECT_TRUE(store.petDesktopSelection().isAll());

    // Writing the same selection back stores it sorted: 3,1 becomes "1,3".
    store.setDesktopSelection(store.desktopSelection());

    EXPECT_EQ(stored().value(keys::desktopSelection), QJsonValue("1,3"));
}

// "all" reads as every display, and any other text is taken as a screen id, even one no display
// has.
TEST_F(PreferencesStoreTest, DisplaySelectionIsAllOrAnyId) {
    writeDefaults(
        R"({"vimo.display.selection": "all", "vimo.pet.display.selection": "NO-SUCH-ID"})");
    PreferencesStore& store = open();
    EXPECT_TRUE(store.displaySelection().isAll());
    EXPECT_EQ(store.petDisplaySelection(), DisplaySelection::screen(QStringLiteral("NO-SUCH-ID")));
}

TEST_F(PreferencesStoreTest, NoBackgroundColourRemovesTheKey) {
    PreferencesStore& store = open();
    store.setBackgroundHex(QStringLiteral("#112233"));
    // open() replaces the store, so store above now refers to the destroyed one; the lines below
    // go through prefs.
    EXPECT_EQ(open().backgroundHex(), QStringLiteral("#112233"));

    // nullopt removes the key rather than storing an empty value.
    prefs->setBackgroundHex(std::nullopt);

    EXPECT_EQ(prefs->backgroundHex(), std::nullopt);
    EXPECT_FALSE(stored().contains(keys::backgroundHex));
    // With the key gone, a reopened store falls back to the default colour.
    EXPECT_EQ(open().backgroundHex(), QStringLiteral("#0D0F1F"));
}

// Setters do not compare with the current value: the same selection set twice posts twice and
// emits changed twice.
TEST_F(PreferencesStoreTest, AssigningTheSameDisplaySelectionTwicePostsTwice) {
    PreferencesStore& store = open();
    const DisplaySelection screen = DisplaySelection::screen(QStringLiteral("ABCD"));
    store.setDisplaySelection(screen);
    store.setDisplaySelection(screen);
    EXPECT_EQ(posted, (QStringList{notifications::displaySelectionChanged,
                                   notifications::displaySelectionChanged}));
    EXPECT_EQ(changes, 2);
}

TEST_F(PreferencesStoreTest, EachAssignmentPostsItsNotification) {
    // An empty notification marks setters that post nothing on the bus.
    const std::optional<QString> none;
    const std::optional<QString> preferences = notifications::preferencesChanged;
    struct Case {
        const char* name;
        std::function<void(PreferencesStore&)> assign;
        std::optional<QString> notification;
    };
    // One row per setter. The pet enabled, kind and size setters post nothing on the bus, but,
    // like all the others, they still emit changed once.
    const Case cases[] = {
        {"placement", [](auto& s) { s.set(WidgetKind::clock, WidgetPlacement::off); }, preferences},
        {"size", [](auto& s) { s.setSize(WidgetKind::clock, WidgetSizeOption::large); },
         preferences},
        {"layout mode", [](auto& s) { s.setLayoutMode(WidgetLayoutMode::manual); }, preferences},
        {"custom order", [](auto& s) { s.setCustomOrder({QStringLiteral("clock")}); }, preferences},
        {"reset custom order", [](auto& s) { s.resetCustomOrder(); }, preferences},
        {"pet enabled", [](auto& s) { s.setPetEnabled(true); }, none},
        {"pet kind", [](auto& s) { s.setPetKind(PetKind::turtle); }, none},
        {"pet size", [](auto& s) { s.setPetSize(PetSize::large); }, none},
        {"pet display", [](auto& s) { s.setPetDisplaySelection(DisplaySelection::all()); },
         notifications::petDisplaySelectionChanged},
        {"pet desktop", [](auto& s) { s.setPetDesktopSelection(DesktopSelection::of({2})); },
         notifications::petDesktopSelectionChanged},
        {"background mode", [](auto& s) { s.setBackgroundMode(BackgroundMode::transparent); },
         preferences},
        {"background hex", [](auto& s) { s.setBackgroundHex(QStringLiteral("#000000")); },
         preferences},
        {"transparent dim", [](auto& s) { s.setTransparentDim(0.5); }, preferences},
        {"number format", [](auto& s) { s.setUseSystemNumberFormat(true); }, preferences},
        {"units", [](auto& s) { s.setUnitSystem(UnitSystem::imperial); }, preferences},
        {"24-hour clock", [](auto& s) { s.setUse24HourClock(true); }, preferences},
        {"display", [](auto& s) { s.setDisplaySelection(DisplaySelection::all()); },
         notifications::displaySelectionChanged},
        {"desktop", [](auto& s) { s.setDesktopSelection(DesktopSelection::all()); },
         notifications::desktopSelectionChanged},
        {"countdowns", [](auto& s) { s.setCountdowns({}); }, preferences},
    };
    // One store serves every case, so each runs on the state the earlier cases left; the reset,
    // for example, follows a custom order having been set.
    PreferencesStore& store = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // posted and changes are reset per case, so each assertion sees only that case's
        // assignment.
        posted.clear();
        changes = 0;
        c.assign(store);
        EXPECT_EQ(posted, c.notification ? QStringList{*c.notification} : QStringList{});
        // Exactly one changed signal per assignment, whether or not a bus notification is posted.
        EXPECT_EQ(changes, 1);
    }
}

// Sets every preference, then reads all of them back through a new store on the same file.
TEST_F(PreferencesStoreTest, ValuesSurviveANewStoreOnTheSameFile) {
    const CountdownEvent launch{QUuid::createUuid(), QStringLiteral("Launch"),
                                QDateTime(QDate(2025, 6, 1), QTime(9, 30), QTimeZone::utc()),
                                CountdownRecurrence::yearly};
    {
        PreferencesStore& store = open();
        store.set(WidgetKind::desktop, WidgetPlacement::always);
        store.setSize(WidgetKind::github, WidgetSizeOption::large);
        store.setLayoutMode(WidgetLayoutMode::manual);
        store.setCustomOrder({QStringLiteral("iss"), QStringLiteral("clock")});
        store.setPetEnabled(true);
        store.setPetKind(PetKind::rabbit);
        store.setPetSize(PetSize::small);
        store.setPetDisplaySelection(DisplaySelection::screen(QStringLiteral("ID-1")));
        store.setPetDesktopSelection(DesktopSelection::of({2, 4}));
        store.setBackgroundMode(BackgroundMode::automatic);
        store.setBackgroundHex(QStringLiteral("#224466"));
        store.setTransparentDim(0.6);
        store.setUseSystemNumberFormat(true);
        store.setUnitSystem(UnitSystem::imperial);
        store.setUse24HourClock(true);
        store.setDisplaySelection(DisplaySelection::screen(QStringLiteral("ID-2")));
        store.setDesktopSelection(DesktopSelection::of({1}));
        store.setCountdowns({launch});
    }
    // A metric locale here proves that the stored imperial value wins on reload.
    const PreferencesStore& store = open(UnitSystem::metric);
    EXPECT_EQ(store.placement(WidgetKind::desktop), WidgetPlacement::always);
    EXPECT_EQ(store.size(WidgetKind::github), WidgetSizeOption::large);
    EXPECT_EQ(store.layoutMode(), WidgetLayoutMode::manual);
    EXPECT_EQ(store.customOrder(), (QStringList{"iss", "clock"}));
    EXPECT_TRUE(store.petEnabled());
    EXPECT_EQ(store.petKind(), PetKind::rabbit);
    EXPECT_EQ(store.petSize(), PetSize::small);
    EXPECT_EQ(store.petDisplaySelection(), DisplaySelection::screen(QStringLiteral("ID-1")));
    EXPECT_EQ(store.petDesktopSelection(), DesktopSelection::of({2, 4}));
    EXPECT_EQ(store.backgroundMode(), BackgroundMode::automatic);
    EXPECT_EQ(store.backgroundHex(), QStringLiteral("#224466"));
    EXPECT_EQ(store.transparentDim(), 0.6);
    EXPECT_TRUE(store.useSystemNumberFormat());
    EXPECT_EQ(store.unitSystem(), UnitSystem::imperial);
    EXPECT_TRUE(store.use24HourClock());
    EXPECT_EQ(store.displaySelection(), DisplaySelection::screen(QStringLiteral("ID-2")));
    EXPECT_EQ(store.desktopSelection(), DesktopSelection::of({1}));
    EXPECT_EQ(store.countdowns(), std::vector<CountdownEvent>{launch});
    // Stored forms other programs and earlier runs rely on.
    const QJsonObject file = stored();
    // The automatic background mode is stored as the text "auto".
    EXPECT_EQ(file.value(keys::backgroundMode), QJsonValue("auto"));
    // Desktop selections are stored as a comma-separated list.
    EXPECT_EQ(file.value(keys::petDesktopSelection), QJsonValue("2,4"));
    // Only the kind that was set gets a placement entry; defaults are not written out.
    EXPECT_EQ(file.value(keys::placements).toObject(), (QJsonObject{{"desktop", "always"}}));
}

TEST_F(PreferencesStoreTest, AnUnreadableCountdownIsSkippedAloneAndKept) {
    // noTitle lacks a title; badRecurrence lacks an id and has a recurrence the store does not
    // read; only good is readable.
    const QJsonObject noTitle{{"id", "0B7E1A52-6C1D-4F2A-9E3B-5D4C3B2A1F00"}, {"date", 1000.0}};
    const QJsonObject badRecurrence{
        {"title", "Standup"}, {"date", 2000.0}, {"recurrence", "daily"}};
    const QJsonObject good{{"id", "6F1C2E1A-7B3D-4C5E-9F00-123456789ABC"},
                           {"title", "Launch"},
                           {"date", 730987200.0},
                           {"recurrence", "monthly"}};
    writeDefaults(
        QJsonDocument(QJsonObject{{keys::countdowns, QJsonArray{noTitle, good, badRecurrence}}})
            .toJson());
    test::LogCapture log;
    PreferencesStore& store = open();

    // The two unreadable events are skipped one by one, without losing the readable one.
    ASSERT_EQ(store.countdowns().size(), 1u);
    EXPECT_EQ(store.countdowns().front().title, QStringLiteral("Launch"));
    EXPECT_TRUE(log.contains(QStringLiteral("vimo.countdowns")));

    std::vector<CountdownEvent> events = store.countdowns();
    events.push_back({QUuid::createUuid(), QStringLiteral("Birthday"),
                      QDateTime(QDate(2026, 2, 3), QTime(0, 0), QTimeZone::utc()),
                      CountdownRecurrence::yearly});
    // Writes the readable events, the old one and the new one, in the list's order.
    store.setCountdowns(events);

    const QJsonArray saved = stored().value(keys::countdowns).toArray();
    // Two readable events plus the two kept unreadable ones make four entries.
    ASSERT_EQ(saved.size(), 4);
    // The readable event written back equals its original object, so reading and writing it again
    // changes nothing.
    EXPECT_EQ(saved[0], QJsonValue(good));
    EXPECT_EQ(saved[1], QJsonValue(toJson(events[1])));
    // Unreadable entries follow the readable ones, in the order they had in the file.
    EXPECT_EQ(saved[2], QJsonValue(noTitle));
    EXPECT_EQ(saved[3], QJsonValue(badRecurrence));
    // On reload the kept unreadable entries are skipped again, so the store reads exactly the
    // events it was given.
    EXPECT_EQ(open().countdowns(), events);
}

// The entry has no id and no recurrence.
TEST_F(PreferencesStoreTest, ACountdownWithoutIdGetsANewOneOnEveryLoad) {
    writeDefaults(R"({"vimo.countdowns": [{"title": "Trip", "date": 5.0}]})");
    const QUuid first = open().countdowns().at(0).id;
    const QUuid second = open().countdowns().at(0).id;
    EXPECT_FALSE(first.isNull());
    // The fresh id is not written to the file, so each load creates a different one.
    EXPECT_NE(first, second);
    // A missing recurrence reads as none.
    EXPECT_EQ(prefs->countdowns().at(0).recurrence, CountdownRecurrence::none);
}

}  // namespace
}  // namespace tesk
