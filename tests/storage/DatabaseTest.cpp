/*
 * Tests the SQLite wrapper through a file in a temporary folder, with LogCapture recording each
 * logged line. Opening must set the write-ahead log and synchronous mode 1. A file that is not a
 * database, or a path whose folder cannot exist, gives null and exactly one log line. The file is
 * left byte for byte as it was, with no files created beside it. Statements must bind 64-bit
 * integers, doubles, text and null by position. Failures must be logged with the SQLite message
 * under a prefix that says which step failed.
 */
#include "storage/Database.h"

#include "QtPrinters.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include "support/Files.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

namespace tesk {
namespace {

using test::LogCapture;
using test::TempDir;
using ::testing::ElementsAre;

QByteArray readBytes(const QString& path) {
    return test::readFile(path);
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(test::writeFile(path, bytes));
}

// Returns the first column of the first row as text, or a null QString when the statement yields
// no rows.
QString pragma(Database& db, const QString& sql) {
    const auto values = db.query<QString>(sql, {}, [](const SqlRow& row) { return row.text(0); });
    return values.empty() ? QString() : values.front();
}

TEST(DatabaseTest, OpensWithWriteAheadLogAndNormalSync) {
    TempDir dir;
    LogCapture log;
    auto db = Database::open(dir.file("history.sqlite"));
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(pragma(*db, "PRAGMA journal_mode"), "wal");
    // SQLite reports synchronous as a number, and 1 means NORMAL.
    EXPECT_EQ(pragma(*db, "PRAGMA synchronous"), "1");
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(DatabaseTest, FileThatIsNotADatabaseIsRefusedAndLeftUntouched) {
    const QByteArray contents = "day,seconds\n2024-01-01,12\nnot a database at all\n";
    // The same refusal is checked for a short file and for one 400 times its size.
    for (const QByteArray& bytes : {contents, contents.repeated(400)}) {
        TempDir dir;
        const QString path = dir.file("notes.sqlite");
        writeBytes(path, bytes);
        LogCapture log;

        EXPECT_EQ(Database::open(path), nullptr);

        EXPECT_THAT(log.lines(), ElementsAre("[Vimo] failed to open db at " + path));
        EXPECT_EQ(readBytes(path), bytes);
        // Only the original file is in the folder, so a refused open leaves no journal or WAL
        // files beside it.
        EXPECT_THAT(QDir(dir.path()).entryList(QDir::Files), ElementsAre("notes.sqlite"));
    }
}

TEST(DatabaseTest, FolderThatCannotExistGivesNoDatabase) {
    TempDir dir;
    // A plain file stands where a folder is needed, so the database's folder can never be made.
    writeBytes(dir.file("plain"), "a file, not a folder");
    const QString path = dir.file("plain/inner/history.sqlite");
    LogCapture log;

    EXPECT_EQ(Database::open(path), nullptr);
    EXPECT_THAT(log.lines(), ElementsAre("[Vimo] failed to open db at " + path));
}

TEST(DatabaseTest, BindsEachArgumentKindByPosition) {
    TempDir dir;
    auto db = Database::open(dir.file("history.sqlite"));
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->exec("CREATE TABLE t (pos INTEGER, v);"));

    const QString text = QString::fromUtf8("Grüße, 東京 ✓");
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so reading it back
    // unchanged shows it was bound as a 64-bit integer; std::monostate binds NULL.
    const SqlArgs values = {std::int64_t{9007199254740993}, 2.5, text, std::monostate{}};
    for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_TRUE(db->write("INSERT INTO t (pos, v) VALUES (?, ?)",
                              {static_cast<std::int64_t>(i), values[i]}));
    }

    struct Stored {
        QString type;
        std::int64_t integer;
        double real;
        QString text;
        bool isNull;
    };
    const auto rows = db->query<Stored>(
        "SELECT typeof(v), v, v, v, v FROM t ORDER BY pos", {}, [](const SqlRow& row) {
            return Stored{row.text(0), row.integer(1), row.real(2), row.text(3), row.isNull(4)};
        });
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].type, "integer");
    EXPECT_EQ(rows[0].integer, 9007199254740993);
    EXPECT_EQ(rows[1].type, "real");
    EXPECT_EQ(rows[1].real, 2.5);
    EXPECT_EQ(rows[2].type, "text");
    EXPECT_EQ(rows[2].text, text);
    EXPECT_EQ(rows[3].type, "null");
    EXPECT_TRUE(rows[3].isNull);
    // A NULL read as text comes back as a null QString.
    EXPECT_EQ(rows[3].text, QString());
}

TEST(DatabaseTest, FailuresAreLoggedWithSqliteMessage) {
    TempDir dir;
    auto db = Database::open(dir.file("history.sqlite"));
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->exec("CREATE TABLE t (v TEXT NOT NULL);"));
    LogCapture log;

    EXPECT_FALSE(db->exec("CREATE TABLE t (v);"));
    EXPECT_FALSE(db->write("INSERT INTO missing VALUES (?)", {std::int64_t{1}}));
    EXPECT_FALSE(db->write("INSERT INTO t (v) VALUES (?)", {std::monostate{}}));
    EXPECT_TRUE(
        db->query<int>("SELECT nothing FROM missing", {}, [](const SqlRow&) { return 1; }).empty());

    // ElementsAre demands these three lines and no others, in this order: "sql error" for exec,
    // then "prepare failed" and "step failed" for write.
    EXPECT_THAT(log.lines(), ElementsAre("[Vimo] sql error: table t already exists",
                                         "[Vimo] prepare failed: no such table: missing",
                                         "[Vimo] step failed: NOT NULL constraint failed: t.v"));
}

}  // namespace
}  // namespace tesk
