// Edits of the defaults file while the program runs, against real files.

#include "platform/DefaultsFileWatcher.h"
#include "platform/DefaultsStore.h"
#include "platform/JsonEdits.h"

#include "support/Eventually.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <functional>
#include <vector>

namespace tesk {
namespace {

using test::readFile;
using test::readJsonObject;
using test::replaceFile;
using test::writeFile;

// Lists files whose names contain ".bad-", the suffix a kept-aside copy of an unreadable file
// gets; the broken-file test expects none, because a reload leaves a broken file where it is.
QStringList asideFiles(const test::TempDir& dir) {
    return QDir(dir.path()).entryList({QStringLiteral("*.bad-*")}, QDir::Files);
}

// Produces QJsonDocument's default indented form, so the watcher test saves ordinary multi-line
// JSON.
QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson();
}

TEST(JsonEdits, APositionCountsLinesAndCharacters) {
    struct Case {
        const char* name;
        QByteArray text;
        qsizetype offset;
        TextPosition expected;
    };
    const Case cases[] = {
        {"start", "{}", 0, {1, 1}},
        {"first line", R"({"a": tru)", 7, {1, 8}},
        {"third line", "{\n  \"a\": 1\n  \"b\": 2\n}", 14, {3, 4}},
        {"right after a line break", "{\n}", 2, {2, 1}},
        {"a two-byte character is one column", "{\"\xC3\xA9\": x", 7, {1, 7}},
        {"past the end", "{\n\"a\"", 99, {2, 4}},
        {"before the start", "{}", -3, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textPositionAt(c.text, c.offset), c.expected);
    }
    EXPECT_EQ(describe({3, 14}), QStringLiteral("line 3, column 14"));
}

TEST(JsonEdits, HeldChangesMergeIntoTheFixedFileUnlessTheUserEditedThem) {
    const QJsonObject lastRead{{"userEdits", 1},
                               {"settingsSet", 1},
                               {"bothSet", 1},
                               {"settingsRemoved", 1},
                               {"untouched", 1}};
    const QJsonObject fixed{{"userEdits", 2},       {"settingsSet", 1}, {"bothSet", 2},
                            {"settingsRemoved", 1}, {"untouched", 1},   {"userAdded", 2}};
    const QJsonObject memory{{"userEdits", 1},
                             {"settingsSet", 3},
                             {"bothSet", 3},
                             {"untouched", 1},
                             {"settingsAdded", 3}};
    const QSet<QString> held{"settingsSet", "bothSet", "settingsRemoved", "settingsAdded"};

    // For a held key, the memory value (or its absence) wins only if the fixed object still has
    // the lastRead value; otherwise the fixed value wins, and keys not held come from the fixed
    // object. So settingsSet (1 then 1) takes 3, bothSet (1 then 2) keeps the user's 2,
    // settingsRemoved (1 then 1) is dropped as in memory, and settingsAdded, absent from both
    // files, takes 3.
    const QJsonObject merged = mergeHeldChanges(lastRead, fixed, memory, held);

    EXPECT_EQ(merged, (QJsonObject{{"userEdits", 2},
                                   {"settingsSet", 3},
                                   {"bothSet", 2},
                                   {"untouched", 1},
                                   {"userAdded", 2},
                                   {"settingsAdded", 3}}));
    // changedKeys lists, sorted, the keys whose values differ between the two objects, including
    // keys present in only one of them: bothSet 3 to 2, userAdded absent to 2, userEdits 1 to 2.
    // settingsRemoved is absent from both.
    EXPECT_EQ(changedKeys(memory, merged), (QStringList{"bothSet", "userAdded", "userEdits"}));
}

// An outside edit, in place or by renaming a new file over the old one.
using Save = std::function<bool(const QString&, const QByteArray&)>;
const std::vector<std::pair<const char*, Save>> saves{{"in place", writeFile},
                                                      {"by rename", replaceFile}};

TEST(DefaultsReload, AnOutsideEditIsTakenInWithTheKeysItChanged) {
    for (const auto& [how, save] : saves) {
        SCOPED_TRACE(how);
        test::TempDir dir;
        const QString path = dir.file(QStringLiteral("defaults.json"));
        DefaultsStore store(path);
        store.setBool(QStringLiteral("vimo.clock.24h"), false);
        store.setString(QStringLiteral("vimo.units"), QStringLiteral("metric"));
        // A reload right after the store's own saves reports nothing, so the settings never see
        // their own writes come back as edits.
        EXPECT_TRUE(store.reload().isEmpty()) << "its own write";

        ASSERT_TRUE(save(path, R"({"vimo.clock.24h": true, "vimo.units": "metric",
                                   "vimo.pet.enabled": true})"));
        const DefaultsReload result = store.reload();

        // Only keys whose values differ are reported, sorted; vimo.units stays "metric" and is
        // left out.
        EXPECT_EQ(result.changedKeys, (QStringList{"vimo.clock.24h", "vimo.pet.enabled"}));
        EXPECT_FALSE(result.problem);
        EXPECT_EQ(store.boolValue(QStringLiteral("vimo.clock.24h")), true);
        EXPECT_EQ(store.boolValue(QStringLiteral("vimo.pet.enabled")), true);
        EXPECT_TRUE(store.reload().isEmpty()) << "read already";

        ASSERT_TRUE(QFile::remove(path));
        // A deleted file reads as an empty object, so every key the store held is reported and
        // dropped from memory.
        EXPECT_EQ(store.reload().changedKeys,
                  (QStringList{"vimo.clock.24h", "vimo.pet.enabled", "vimo.units"}));
        EXPECT_FALSE(store.contains(QStringLiteral("vimo.units")));
    }
}

TEST(DefaultsReload, AFileThatBreaksIsLeftAsItIsAndHeldChangesAreMergedOnceFixed) {
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("defaults.json"));
    DefaultsStore store(path);
    store.setString(QStringLiteral("vimo.units"), QStringLiteral("metric"));
    store.setBool(QStringLiteral("vimo.clock.24h"), false);
    store.setString(QStringLiteral("vimo.display.selection"), QStringLiteral("all"));
    store.setString(QStringLiteral("vimo.background.mode"), QStringLiteral("solid"));
    // The comma after "imperial" is missing, so the parse error is placed on the line that follows
    // it.
    const QByteArray typo = "{\n  \"vimo.units\": \"imperial\"\n  \"vimo.clock.24h\": false\n}\n";
    ASSERT_TRUE(writeFile(path, typo));
    test::LogCapture log;

    const DefaultsReload broken = store.reload();

    ASSERT_TRUE(broken.problem);
    EXPECT_EQ(broken.problem->position, (TextPosition{3, 4}));
    EXPECT_FALSE(broken.problem->error.isEmpty());
    EXPECT_TRUE(broken.changedKeys.isEmpty());
    // While holding, set and remove calls change memory only, until a reload reads the file again.
    // The broken file is neither kept aside nor logged, unlike when a store is opened on one.
    EXPECT_TRUE(store.isHoldingChanges());
    // The last values read stay in use.
    EXPECT_EQ(store.stringValue(QStringLiteral("vimo.units")), QStringLiteral("metric"));

    // The settings change things meanwhile: nothing is written over the file.
    store.setBool(QStringLiteral("vimo.clock.24h"), true);
    store.setString(QStringLiteral("vimo.display.selection"), QStringLiteral("DISPLAY-1"));
    store.setString(QStringLiteral("vimo.background.mode"), QStringLiteral("auto"));
    store.remove(QStringLiteral("vimo.units"));
    store.setBool(QStringLiteral("vimo.pet.enabled"), true);
    EXPECT_EQ(readFile(path), typo);
    EXPECT_TRUE(asideFiles(dir).isEmpty());
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
    // The file has not changed since the failed read, so this reload reports nothing.
    EXPECT_TRUE(store.reload().isEmpty()) << "the same broken file";

    // The user fixes the file: the units and the background are theirs, the
    // clock and the display are as they were before the file broke.
    ASSERT_TRUE(replaceFile(path, R"({"vimo.units": "imperial", "vimo.clock.24h": false,
                                     "vimo.display.selection": "all",
                                     "vimo.background.mode": "transparent",
                                     "vimo.numbers.system": true})"));
    // The merge uses the values from before the break as its baseline. Units were removed in
    // memory but the user changed them, so "imperial" wins. The clock and the display are
    // unchanged from the baseline in the file, so the held true and DISPLAY-1 win. The background
    // went from solid to transparent, so the user's value beats auto. pet.enabled exists only in
    // memory and is kept.
    const DefaultsReload fixed = store.reload();

    EXPECT_FALSE(fixed.problem);
    EXPECT_TRUE(fixed.readableAgain);
    EXPECT_FALSE(store.isHoldingChanges());
    // mergedKeys are the held keys whose memory value went into the file. changedKeys are the keys
    // whose value in memory changed, for example vimo.units from absent to imperial.
    EXPECT_EQ(fixed.mergedKeys,
              (QStringList{"vimo.clock.24h", "vimo.display.selection", "vimo.pet.enabled"}));
    EXPECT_EQ(fixed.changedKeys,
              (QStringList{"vimo.background.mode", "vimo.numbers.system", "vimo.units"}));
    const QJsonObject expected{{"vimo.units", "imperial"},
                               {"vimo.clock.24h", true},
                               {"vimo.display.selection", "DISPLAY-1"},
                               {"vimo.background.mode", "transparent"},
                               {"vimo.numbers.system", true},
                               {"vimo.pet.enabled", true}};
    EXPECT_EQ(readJsonObject(path), expected);
    // A fresh store on the same path shows that the merged object was written to disk, not only
    // kept in memory.
    EXPECT_EQ(DefaultsStore(path).boolValue(QStringLiteral("vimo.pet.enabled")), true);
    EXPECT_TRUE(store.reload().isEmpty());
}

TEST(DefaultsReload, AWriteKeepsAnEditNoReloadTookInYet) {
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("defaults.json"));
    DefaultsStore store(path);
    store.setBool(QStringLiteral("vimo.clock.24h"), false);
    ASSERT_TRUE(replaceFile(path, R"({"vimo.clock.24h": false, "vimo.units": "imperial"})"));

    store.setBool(QStringLiteral("vimo.pet.enabled"), true);

    // The save keeps vimo.units, which only the file had, rather than writing the memory object
    // over it.
    EXPECT_EQ(readJsonObject(path), (QJsonObject{{"vimo.clock.24h", false},
                                                 {"vimo.units", "imperial"},
                                                 {"vimo.pet.enabled", true}}));
    // The key is still reported once, by the first reload that takes it into memory; the second
    // reload finds nothing new.
    EXPECT_EQ(store.reload().changedKeys, QStringList{"vimo.units"});
    EXPECT_TRUE(store.reload().isEmpty());
}

TEST(DefaultsReload, MarkersOutliveAnEditThatDropsThem) {
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("defaults.json"));
    DefaultsStore store(path);
    // Marker keys stay in memory even when an outside edit drops them, and they are not reported
    // as changed when that happens.
    store.keepMarkers({QStringLiteral("vimo.launchAtLogin.didSetDefault")});
    store.setBool(QStringLiteral("vimo.launchAtLogin.didSetDefault"), true);
    store.setBool(QStringLiteral("vimo.analytics.enabled"), false);

    ASSERT_TRUE(replaceFile(path, R"({"vimo.clock.24h": true})"));
    const DefaultsReload result = store.reload();

    // vimo.analytics.enabled is reported because the edit removed it; the dropped marker is not in
    // the list.
    EXPECT_EQ(result.changedKeys, (QStringList{"vimo.analytics.enabled", "vimo.clock.24h"}));
    EXPECT_EQ(store.boolValue(QStringLiteral("vimo.launchAtLogin.didSetDefault")), true);
    EXPECT_FALSE(store.contains(QStringLiteral("vimo.analytics.enabled")));

    // An edit that sets a marker to another value is taken in.
    ASSERT_TRUE(replaceFile(path, R"({"vimo.launchAtLogin.didSetDefault": false})"));
    store.reload();
    EXPECT_EQ(store.boolValue(QStringLiteral("vimo.launchAtLogin.didSetDefault")), false);
}

// The watcher, with the event loop running: edits are reported once they
// settle, the store's own writes never.
TEST(DefaultsFileWatcher, ReportsEditsInPlaceAndByRenameButNotItsOwnWrites) {
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("Vimo/defaults.json"));
    DefaultsStore store(path);
    DefaultsFileWatcher watcher(store, std::chrono::milliseconds(50));
    std::vector<DefaultsReload> reports;
    QObject::connect(&watcher, &DefaultsFileWatcher::reloaded,
                     [&](const DefaultsReload& result) { reports.push_back(result); });

    int round = 0;
    for (const auto& [how, save] : saves) {
        SCOPED_TRACE(how);
        reports.clear();
        ++round;
        // The store's own write comes first; the single report expected below must not include
        // "own".
        store.setInt(QStringLiteral("own"), round);
        QJsonObject edited = readJsonObject(path);
        edited.insert(QStringLiteral("edited"), round);
        ASSERT_TRUE(save(path, json(edited)));

        ASSERT_TRUE(test::eventually([&] { return !reports.empty(); }));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports.front().changedKeys, QStringList{"edited"});
        EXPECT_EQ(store.intValue(QStringLiteral("edited")), round);
    }

    // A file that breaks is reported, and so is its repair.
    reports.clear();
    ASSERT_TRUE(replaceFile(path, "{\"edited\": }"));
    ASSERT_TRUE(test::eventually([&] { return !reports.empty(); }));
    // A broken file produces a report that carries the problem. Its position is optional, so it is
    // checked before its line is read.
    ASSERT_TRUE(reports.back().problem);
    ASSERT_TRUE(reports.back().problem->position);
    EXPECT_EQ(reports.back().problem->position->line, 1);
    ASSERT_TRUE(writeFile(path, "{\"edited\": 7}"));
    // The repair is written in place, and the report for it is marked readableAgain.
    ASSERT_TRUE(test::eventually([&] { return reports.back().readableAgain; }));
    EXPECT_EQ(store.intValue(QStringLiteral("edited")), 7);
}

}  // namespace
}  // namespace tesk
