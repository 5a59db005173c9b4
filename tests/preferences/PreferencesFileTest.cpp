// The preferences follow the defaults file as the user edits it by hand,
// against real files and a running event loop.

#include "preferences/PreferencesFileFollower.h"
#include "preferences/PreferencesStore.h"

#include "support/Eventually.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QJsonDocument>
#include <memory>

namespace tesk {
namespace {

namespace keys = preferenceKeys;
using test::eventually;

// One call to the notifier: its summary and body.
struct Notification {
    QString summary;
    QString body;
};

// Keeps each desktop notification instead of showing it, so the tests can count and read them.
class RecordingNotifier final : public DesktopNotifier {
public:
    void notify(const QString& summary, const QString& body) override {
        shown.push_back({summary, body});
    }
    std::vector<Notification> shown;
};

class PreferencesFileTest : public ::testing::Test {
protected:
    // Records the name of every notification posted on the bus, in order.
    PreferencesFileTest() {
        QObject::connect(&bus, &NotificationBus::posted,
                         [this](const QString& name) { posted.append(name); });
    }

    // Writes the file before building the stores, so the defaults store reads the test's content
    // from the start. The follower is given a 50 ms interval, and its applied signal counts
    // handled edits apart from the store's changed signal.
    void start(const QByteArray& initial = "{}") {
        ASSERT_TRUE(test::writeFile(path, initial));
        defaults = std::make_unique<DefaultsStore>(path);
        prefs = std::make_unique<PreferencesStore>(*defaults, bus, UnitSystem::metric, &notifier);
        QObject::connect(prefs.get(), &PreferencesStore::changed, [this] { ++changes; });
        follower = std::make_unique<PreferencesFileFollower>(*defaults, *prefs, &notifier,
                                                             std::chrono::milliseconds(50));
        QObject::connect(follower.get(), &PreferencesFileFollower::applied, [this] { ++edits; });
    }

    // Writes `bytes` in place and waits until the edit was dealt with.
    bool writeAndWait(const QByteArray& bytes) {
        const int before = edits;
        // Gives false at once if the write fails. Otherwise it waits until the follower reports
        // one more applied edit.
        return test::writeFile(path, bytes) && eventually([&] { return edits > before; });
    }

    // Edits the file as it stands now, the way a user's editor saves it.
    void edit(const std::function<void(QJsonObject&)>& change) {
        // Reads the file as it stands now, so members the change leaves alone are kept.
        QJsonObject object = test::readJsonObject(path);
        change(object);
        // Unlike writeFile, which writes in place, this replaces the file as a whole.
        ASSERT_TRUE(test::replaceFile(path, QJsonDocument(object).toJson()));
    }

    // Forgets what earlier steps posted, changed and showed, so each check sees only its own edit.
    void clearSeen() {
        posted.clear();
        changes = 0;
        notifier.shown.clear();
    }

    test::TempDir dir;
    // A subdirectory of the temporary directory, holding defaults.json.
    QString path = dir.file(QStringLiteral("Vimo/defaults.json"));
    NotificationBus bus;
    RecordingNotifier notifier;
    QStringList posted;
    int changes = 0;
    int edits = 0;
    std::unique_ptr<DefaultsStore> defaults;
    std::unique_ptr<PreferencesStore> prefs;
    std::unique_ptr<PreferencesFileFollower> follower;
};

TEST_F(PreferencesFileTest, AnEditIsAppliedAndNotifiedOnlyForWhatChanged) {
    start();
    // Puts the clock and displays at known values, so each case below really changes something;
    // the notices these setters cause are cleared next.
    prefs->setUse24HourClock(false);
    prefs->setDisplaySelection(DisplaySelection::all());
    clearSeen();

    struct Case {
        const char* name;
        QJsonObject members;
        std::function<bool()> applied;
        QStringList notifications;
    };
    // Each case holds the members merged into the file, a check that they took effect, and the
    // exact notification names expected.
    const Case cases[] = {
        {"a format",
         {{keys::use24HourClock, true}},
         [&] { return prefs->use24HourClock(); },
         {notifications::preferencesChanged}},
        {"a widget",
         {{keys::placements, QJsonObject{{"clock", "off"}}}},
         [&] { return prefs->placement(WidgetKind::clock) == WidgetPlacement::off; },
         {notifications::preferencesChanged}},
        {"the displays",
         {{keys::displaySelection, "DISPLAY-2"}},
         [&] { return prefs->displaySelection() == DisplaySelection::screen("DISPLAY-2"); },
         {notifications::displaySelectionChanged}},
        {"the pet's desktops and kind",
         {{keys::petDesktopSelection, "2"}, {keys::petKind, "dog"}},
         [&] { return prefs->petKind() == PetKind::dog; },
         {notifications::petDesktopSelectionChanged}},
        {"the pet alone", {{keys::petEnabled, true}}, [&] { return prefs->petEnabled(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearSeen();
        edit([&](QJsonObject& file) {
            for (auto it = c.members.begin(); it != c.members.end(); ++it)
                file.insert(it.key(), it.value());
        });
        ASSERT_TRUE(eventually([&] { return changes > 0; }));
        EXPECT_TRUE(c.applied());
        // One changed signal per edit, even when the edit sets two members.
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(posted, c.notifications);
    }
    EXPECT_EQ(prefs->petDesktopSelection(), DesktopSelection::of({2}));
    // Valid edits never raise a desktop notification.
    EXPECT_TRUE(notifier.shown.empty());

    // An edit in place, and one that only reformats the file: nothing changed.
    clearSeen();
    // Rewrites the same content in compact form, in place. The single preferencesChanged expected
    // below comes from the edit that follows, so the reformat posts nothing.
    ASSERT_TRUE(test::writeFile(
        path, QJsonDocument(test::readJsonObject(path)).toJson(QJsonDocument::Compact)));
    edit([](QJsonObject& file) { file.insert(keys::use24HourClock, false); });
    ASSERT_TRUE(eventually([&] { return changes > 0; }));
    EXPECT_FALSE(prefs->use24HourClock());
    EXPECT_EQ(posted, QStringList{notifications::preferencesChanged});
}

TEST_F(PreferencesFileTest, ATypoIsToldWithLineAndColumnAndTheFileIsUntouched) {
    start(R"({"vimo.clock.24h": false})");
    test::LogCapture log;
    // The comma after true is missing, so parsing fails on the third line.
    const QByteArray typo = "{\n  \"vimo.clock.24h\": true\n  \"vimo.units\": \"imperial\"\n}\n";
    ASSERT_TRUE(test::writeFile(path, typo));

    ASSERT_TRUE(eventually([&] { return !log.lines().isEmpty(); }));
    ASSERT_EQ(log.lines().size(), 1);
    const QString line = log.lines().front();
    EXPECT_TRUE(line.contains(path)) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("at line 3, column 4"))) << line.toStdString();
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_TRUE(notifier.shown.front().body.contains(QStringLiteral("line 3, column 4")));
    // The broken file leaves the last good value in force.
    EXPECT_FALSE(prefs->use24HourClock());

    // The settings write meanwhile; the file stays as the user left it.
    prefs->setUse24HourClock(true);
    prefs->setPetEnabled(true);
    // Setter writes while the file is broken do not touch it: the bytes are the typo, and no
    // temporary or backup file is left beside it.
    EXPECT_EQ(test::readFile(path), typo);
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
              QStringList{"defaults.json"});

    // Another edit with the same mistake is not told again; a new one is.
    ASSERT_TRUE(writeAndWait(typo + "\n"));
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_EQ(notifier.shown.size(), 1u);
    // A different error (no colon) is logged and shown once more, and the file is still not
    // rewritten.
    ASSERT_TRUE(writeAndWait("{\"vimo.units\" \"metric\"}"));
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.lines().back().contains(QStringLiteral("at line 1, ")))
        << log.lines().back().toStdString();
    EXPECT_EQ(notifier.shown.size(), 2u);
    EXPECT_EQ(test::readFile(path), "{\"vimo.units\" \"metric\"}");
}

TEST_F(PreferencesFileTest, SettingsChangesWhileBrokenAreMergedOnceTheFileIsFixed) {
    start(R"({"vimo.clock.24h": false, "vimo.units": "metric", "vimo.pet.enabled": false})");
    test::LogCapture log;
    // Cut off mid-word; the wait ends once the defaults store holds changes back instead of
    // writing them.
    ASSERT_TRUE(test::writeFile(path, "{\"vimo.clock.24h\": tru"));
    ASSERT_TRUE(eventually([&] { return defaults->isHoldingChanges(); }));

    // These two setters are the changes held while the file is broken.
    prefs->setDisplaySelection(DisplaySelection::screen(QStringLiteral("DISPLAY-1")));
    prefs->setUnitSystem(UnitSystem::imperial);
    clearSeen();

    // Fixed: the user's edit of the clock is taken, and the settings' display
    // and units (which the user left as they were) are kept.
    ASSERT_TRUE(test::replaceFile(path, R"({"vimo.clock.24h": true, "vimo.units": "metric",
                                            "vimo.pet.enabled": false})"));
    // Both must hold: the store has stopped holding changes, and the merge has reached the
    // preferences.
    ASSERT_TRUE(eventually([&] { return !defaults->isHoldingChanges() && changes > 0; }));

    EXPECT_TRUE(prefs->use24HourClock());
    // The file still says metric, as it did before it broke, so the held setting wins. The clock
    // differs from before, so the user's edit wins there.
    EXPECT_EQ(prefs->unitSystem(), UnitSystem::imperial) << "the user did not edit the units";
    EXPECT_EQ(prefs->displaySelection(), DisplaySelection::screen(QStringLiteral("DISPLAY-1")));
    // Several values change, yet one notification is posted.
    EXPECT_EQ(posted, QStringList{notifications::preferencesChanged});
    const QJsonObject file = test::readJsonObject(path);
    EXPECT_EQ(file.value(keys::use24HourClock), QJsonValue(true));
    EXPECT_EQ(file.value(keys::unitSystem), QJsonValue("imperial"));
    EXPECT_EQ(file.value(keys::displaySelection), QJsonValue("DISPLAY-1"));
    // The log names the held keys that were written into the fixed file.
    EXPECT_TRUE(
        log.contains(QStringLiteral("can be read again; changes made meanwhile were "
                                    "written into it: vimo.display.selection, vimo.units")))
        << log.lines().join('\n').toStdString();
}

TEST_F(PreferencesFileTest, AWrongValueIsNamedOnceAndItsDefaultIsUsed) {
    start();
    test::LogCapture log;
    // Each case gives a key, a bad value, text the log line must contain, and a check of what is
    // read instead.
    struct Case {
        QString key;
        QJsonValue value;
        const char* named;
        std::function<bool()> reads;
    };
    const std::vector<Case> cases = {
        {keys::petKind, "dragon", "vimo.pet.kind is \"dragon\", not one of cat, dog",
         [&] { return prefs->petKind() == PetKind::cat; }},
        {keys::transparentDim, 1.5, "vimo.background.transparentDim is 1.5, not between 0 and 1",
         [&] { return prefs->transparentDim() == defaultTransparentDim; }},
        {keys::use24HourClock, "yes", "vimo.clock.24h is \"yes\", not true or false",
         [&] { return !prefs->use24HourClock(); }},
        {keys::sizes, QJsonObject{{"weather", "huge"}},
         "vimo.widgets.sizes[\"weather\"] is \"huge\", not one of small, medium, large",
         [&] { return prefs->size(WidgetKind::weather) == WidgetSizeOption::small; }},
        {keys::desktopSelection, "1,two",
         "vimo.desktop.selection is \"1,two\", \"two\" is no "
         "desktop number; using 1",
         [&] { return prefs->desktopSelection() == DesktopSelection::of({1}); }},
        // Kept as stored; the wallpaper draws the default colour.
        {keys::backgroundHex, "blue", "vimo.background.hex is \"blue\", not a colour",
         [&] { return prefs->backgroundHex() == QStringLiteral("blue"); }},
        {keys::countdowns, QJsonArray{QJsonObject{{"title", "Trip"}}},
         "vimo.countdowns[0] is {\"title\":\"Trip\"}, not a countdown",
         [&] { return prefs->countdowns().empty(); }},
    };
    // All bad values go in with one edit.
    edit([&](QJsonObject& file) {
        for (const Case& c : cases)
            file.insert(c.key, c.value);
    });
    ASSERT_TRUE(eventually([&] { return changes > 0; }));

    // One log line per bad value.
    ASSERT_EQ(log.lines().size(), qsizetype(cases.size())) << log.lines().join('\n').toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.named)))
            << log.lines().join('\n').toStdString();
        EXPECT_TRUE(c.reads());
    }
    ASSERT_EQ(notifier.shown.size(), 1u);
    // One desktop notification with one line per problem: seven problems, six line breaks.
    EXPECT_EQ(notifier.shown.front().body.count(QLatin1Char('\n')), qsizetype(cases.size()) - 1);

    // Another edit leaves the same problems standing: nothing is told again.
    changes = 0;
    // An unrelated edit leaves all seven problems as they were.
    edit([](QJsonObject& file) { file.insert(keys::useSystemNumberFormat, true); });
    ASSERT_TRUE(eventually([&] { return changes > 0; }));
    EXPECT_EQ(log.lines().size(), qsizetype(cases.size()));
    EXPECT_EQ(notifier.shown.size(), 1u);

    // Mended and broken again: told again.
    changes = 0;
    // Mending the kind lets the valid value through.
    edit([](QJsonObject& file) { file.insert(keys::petKind, "dog"); });
    ASSERT_TRUE(eventually([&] { return changes > 0; }));
    EXPECT_EQ(prefs->petKind(), PetKind::dog);
    changes = 0;
    edit([](QJsonObject& file) { file.insert(keys::petKind, "dragon"); });
    ASSERT_TRUE(eventually([&] { return changes > 0; }));
    // Breaking it again brings exactly one new log line, for the kind alone, and a second
    // notification.
    EXPECT_EQ(log.lines().size(), qsizetype(cases.size()) + 1);
    EXPECT_EQ(notifier.shown.size(), 2u);
}

}  // namespace
}  // namespace tesk
