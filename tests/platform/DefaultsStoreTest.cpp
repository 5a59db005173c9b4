/*
 * Tests DefaultsStore against real files in a temporary folder: typed reads, values kept across
 * stores, two writers at once, removal, members it cannot read, unreadable files kept aside, and
 * failed saves. Each test either writes defaults.json itself or lets the store write it. It then
 * checks the result with fileObject or readFile, with a second store on the same path, and with
 * the log lines LogCapture collects. A missing file is the quiet case. An unreadable one is kept
 * aside under a new name with a single log line, and the store starts empty.
 */
#include "platform/DefaultsStore.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include "support/Files.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <thread>

namespace tesk {
namespace {

using test::readFile;
using test::writeFile;

// An unparseable or non-object file gives an empty object here, since QJsonDocument::fromJson then
// returns a null document.
QJsonObject fileObject(const QString& path) {
    return QJsonDocument::fromJson(readFile(path)).object();
}

// Kept-aside copies are named defaults.json.bad- followed by a timestamp, as the name-reuse test
// builds them.
QStringList asideFiles(const test::TempDir& dir) {
    return QDir(dir.path()).entryList({QStringLiteral("defaults.json.bad-*")}, QDir::Files);
}

TEST(DefaultsStore, ReadsAreTypedAndWrongTypesReadAsNothing) {
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("defaults.json"));
    writeFile(path, R"({"flag": true, "count": 3, "half": 3.5, "text": "3",
                        "list": [1, 2], "map": {"a": "b"}, "nothing": null,
                        "huge": 1e300, "big": 9007199254740993})");
    DefaultsStore store(path);

    // A typed read returns a value only when the JSON type fits. A bool comes only from true or
    // false. An integer comes only from a whole number within range, so 3.5 and 1e300 give
    // nothing. A double read also accepts the integer 3.
    EXPECT_EQ(store.boolValue(QStringLiteral("flag")), true);
    EXPECT_EQ(store.boolValue(QStringLiteral("count")), std::nullopt);
    EXPECT_EQ(store.boolValue(QStringLiteral("text")), std::nullopt);

    EXPECT_EQ(store.intValue(QStringLiteral("count")), 3);
    EXPECT_EQ(store.intValue(QStringLiteral("half")), std::nullopt);
    EXPECT_EQ(store.intValue(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(store.intValue(QStringLiteral("huge")), std::nullopt);
    // 2^53 + 1 has no exact double, so reading it back exactly shows that integers are not passed
    // through double.
    EXPECT_EQ(store.intValue(QStringLiteral("big")), Q_INT64_C(9007199254740993));

    EXPECT_EQ(store.doubleValue(QStringLiteral("half")), 3.5);
    EXPECT_EQ(store.doubleValue(QStringLiteral("count")), 3.0);
    EXPECT_EQ(store.doubleValue(QStringLiteral("text")), std::nullopt);

    EXPECT_EQ(store.stringValue(QStringLiteral("text")), QStringLiteral("3"));
    EXPECT_EQ(store.stringValue(QStringLiteral("count")), std::nullopt);

    // dataValue is for arrays and objects only; a string reads as nothing.
    EXPECT_EQ(store.dataValue(QStringLiteral("list")), QJsonValue(QJsonArray{1, 2}));
    EXPECT_EQ(store.dataValue(QStringLiteral("map")), QJsonValue(QJsonObject{{"a", "b"}}));
    EXPECT_EQ(store.dataValue(QStringLiteral("text")), std::nullopt);

    // A null member exists, but no typed read returns it.
    EXPECT_TRUE(store.contains(QStringLiteral("nothing")));
    EXPECT_EQ(store.stringValue(QStringLiteral("nothing")), std::nullopt);
    EXPECT_FALSE(store.contains(QStringLiteral("missing")));
    EXPECT_EQ(store.boolValue(QStringLiteral("missing")), std::nullopt);
}

TEST(DefaultsStore, ValuesSurviveANewStoreOnTheSameFile) {
    test::TempDir dir;
    // The folder does not exist yet: the first save creates it.
    const QString path = dir.file(QStringLiteral("Vimo/defaults.json"));
    {
        DefaultsStore store(path);
        store.setBool(QStringLiteral("b"), true);
        // Negative 2^53 + 1 checks that the exact integer survives a save and a reopen.
        store.setInt(QStringLiteral("i"), Q_INT64_C(-9007199254740993));
        store.setDouble(QStringLiteral("d"), 0.35);
        store.setString(QStringLiteral("s"), QStringLiteral("#0D0F1F"));
        store.setData(QStringLiteral("o"), QJsonObject{{"clock", "off"}});
        store.setData(QStringLiteral("a"), QJsonArray{"x", 2});
        EXPECT_TRUE(store.lastSaveSucceeded());
    }
    DefaultsStore reopened(path);
    EXPECT_EQ(reopened.boolValue(QStringLiteral("b")), true);
    EXPECT_EQ(reopened.intValue(QStringLiteral("i")), Q_INT64_C(-9007199254740993));
    EXPECT_EQ(reopened.doubleValue(QStringLiteral("d")), 0.35);
    EXPECT_EQ(reopened.stringValue(QStringLiteral("s")), QStringLiteral("#0D0F1F"));
    EXPECT_EQ(reopened.dataValue(QStringLiteral("o")), QJsonValue(QJsonObject{{"clock", "off"}}));
    EXPECT_EQ(reopened.dataValue(QStringLiteral("a")), QJsonValue(QJsonArray{"x", 2}));
    // The file is the JSON object itself, readable by hand.
    EXPECT_EQ(fileObject(path).value(QStringLiteral("o")).toObject().value("clock"), "off");
}

// The running program and a command (here two stores on their own threads,
// as two processes would be) writing the same file at the same time: every
// key either of them wrote is in the file afterwards.
TEST(DefaultsStore, TwoWritersAtOnceLoseNothing) {
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("Vimo/defaults.json"));
    constexpr int keysEach = 60;
    // Each thread builds its own store, so the two share only the file, as two processes would.
    // Each setInt saves, giving 120 interleaved saves.
    const auto writeKeys = [&](const QString& prefix) {
        DefaultsStore store(path);
        for (int i = 0; i < keysEach; ++i)
            store.setInt(prefix + QString::number(i), i);
    };
    std::thread first(writeKeys, QStringLiteral("first."));
    std::thread second(writeKeys, QStringLiteral("second."));
    first.join();
    second.join();

    const QJsonObject written = fileObject(path);
    QStringList missing;
    for (const QString& prefix : {QStringLiteral("first."), QStringLiteral("second.")}) {
        for (int i = 0; i < keysEach; ++i) {
            if (!written.contains(prefix + QString::number(i)))
                missing << prefix + QString::number(i);
        }
    }
    // The test passes only if a save keeps the keys the other store wrote after this one last read
    // the file.
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
}

TEST(DefaultsStore, RemoveDeletesTheMemberFromTheFile) {
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("defaults.json"));
    DefaultsStore store(path);
    store.setString(QStringLiteral("keep"), QStringLiteral("k"));
    store.setString(QStringLiteral("gone"), QStringLiteral("g"));

    store.remove(QStringLiteral("gone"));

    EXPECT_FALSE(store.contains(QStringLiteral("gone")));
    EXPECT_FALSE(fileObject(path).contains(QStringLiteral("gone")));
    EXPECT_FALSE(DefaultsStore(path).contains(QStringLiteral("gone")));
    EXPECT_EQ(DefaultsStore(path).stringValue(QStringLiteral("keep")), QStringLiteral("k"));
}

TEST(DefaultsStore, MembersItCannotReadSurviveAWriteOfAnotherKey) {
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("defaults.json"));
    // vimo.pet.enabled holds a string and user.note holds a nested object with a null. The store
    // writes both back unchanged when it saves another key.
    writeFile(path, R"({"vimo.pet.enabled": "yes", "user.note": {"deep": [1, null, "x"]},
                        "vimo.clock.24h": false})");
    DefaultsStore store(path);

    store.setBool(QStringLiteral("vimo.clock.24h"), true);

    const QJsonObject saved = fileObject(path);
    EXPECT_EQ(saved.value(QStringLiteral("vimo.pet.enabled")), QJsonValue("yes"));
    EXPECT_EQ(saved.value(QStringLiteral("user.note")),
              QJsonValue(QJsonObject{{"deep", QJsonArray{1, QJsonValue(), "x"}}}));
    EXPECT_EQ(saved.value(QStringLiteral("vimo.clock.24h")), QJsonValue(true));
}

TEST(DefaultsStore, AnUnreadableFileIsKeptAsideAndWritesStillWork) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    // Parse errors are expected to name an offset, and a non-object document to say so; an empty
    // file counts as a parse error.
    const Case cases[] = {
        {"truncated", R"({"vimo.pet.enabled": tru)", "at offset"},
        {"not an object", R"(["vimo.pet.enabled", true])", "not an object"},
        {"empty", "", "at offset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const QString path = dir.file(QStringLiteral("defaults.json"));
        writeFile(path, c.bytes);
        test::LogCapture log;

        DefaultsStore store(path);

        EXPECT_FALSE(store.contains(QStringLiteral("vimo.pet.enabled")));
        const QStringList aside = asideFiles(dir);
        ASSERT_EQ(aside.size(), 1);
        // The aside copy holds the exact original bytes, and the later save leaves it untouched.
        EXPECT_EQ(readFile(dir.file(aside.first())), c.bytes);
        // Exactly one log line is expected, giving the path, the reason and the aside name.
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.contains(QStringLiteral("defaults file %1 could not be read").arg(path)));
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.reason)));
        EXPECT_TRUE(log.contains(QStringLiteral("kept aside as %1, starting from defaults")
                                     .arg(dir.file(aside.first()))));

        store.setBool(QStringLiteral("vimo.clock.24h"), true);
        EXPECT_TRUE(store.lastSaveSucceeded());
        // After that save, the path holds a readable file written by the store, which a new store
        // reads.
        EXPECT_EQ(DefaultsStore(path).boolValue(QStringLiteral("vimo.clock.24h")), true);
        EXPECT_EQ(readFile(dir.file(aside.first())), c.bytes);
    }
}

TEST(DefaultsStore, AKeptAsideNameIsNeverReused) {
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("defaults.json"));
    // Earlier kept-aside files carrying the names of this second and the next.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList earlier;
    // The store names aside copies after the current second. Taking this second and the next means
    // it finds both names taken even if the clock ticks over during the test. It must then pick a
    // third name and leave both earlier files as they are.
    for (const QDateTime& time : {now, now.addSecs(1)}) {
        earlier.append(path + QStringLiteral(".bad-") +
                       time.toString(QStringLiteral("yyyyMMdd-HHmmss")));
        writeFile(earlier.last(), "earlier");
    }
    writeFile(path, "second {");
    test::LogCapture log;

    DefaultsStore store(path);

    for (const QString& name : earlier)
        EXPECT_EQ(readFile(name), "earlier");
    const QStringList aside = asideFiles(dir);
    // Two earlier files plus the new one; the broken bytes are in whichever name the store chose.
    ASSERT_EQ(aside.size(), 3);
    QList<QByteArray> contents;
    for (const QString& name : aside)
        contents.append(readFile(dir.file(name)));
    EXPECT_TRUE(contents.contains("second {"));
}

TEST(DefaultsStore, AMissingFileIsEmptyWithoutALogLine) {
    test::TempDir dir;
    test::LogCapture log;
    DefaultsStore store(dir.file(QStringLiteral("defaults.json")));
    EXPECT_FALSE(store.contains(QStringLiteral("anything")));
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_TRUE(asideFiles(dir).isEmpty());
}

TEST(DefaultsStore, AFailedSaveIsReportedAndLoggedOnceUntilASaveSucceeds) {
    test::TempDir dir;
    // The parent "folder" is a plain file, so the store cannot create it.
    const QString blocker = dir.file(QStringLiteral("Vimo"));
    writeFile(blocker, "not a folder");
    const QString path = blocker + QStringLiteral("/defaults.json");
    test::LogCapture log;
    DefaultsStore store(path);

    store.setBool(QStringLiteral("a"), true);
    // Two failing saves give one log line, and the values stay in memory.
    store.setBool(QStringLiteral("b"), true);

    EXPECT_FALSE(store.lastSaveSucceeded());
    EXPECT_EQ(store.boolValue(QStringLiteral("a")), true);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("could not be saved")));

    QFile::remove(blocker);
    // The first successful save also writes the values set while saving failed, such as "a".
    store.setBool(QStringLiteral("c"), true);
    EXPECT_TRUE(store.lastSaveSucceeded());
    EXPECT_EQ(DefaultsStore(path).boolValue(QStringLiteral("a")), true);

    // The file and its folder are removed and the blocker put back. The save of "d" then fails
    // again and, coming after a success, is logged afresh as a second line.
    QFile::remove(path);
    QDir().rmdir(blocker);
    writeFile(blocker, "not a folder");
    store.setBool(QStringLiteral("d"), true);
    EXPECT_EQ(log.lines().size(), 2);
}

}  // namespace
}  // namespace tesk
