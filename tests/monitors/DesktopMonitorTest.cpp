/*
 * Tests DesktopMonitor. classify sorts a file name into a DesktopCategory by screenshot-like
 * prefixes and by extension. sample lists a folder's visible entries, counts them by kind and
 * totals the screenshot bytes, and summary() returns the last sample. A listing that fails keeps
 * the previous summary, while a folder that is gone resets it. userDesktopFolder resolves the
 * desktop folder from user-dirs.dirs.
 */
#include "monitors/DesktopMonitor.h"

#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesk {
namespace {

using Kind = DesktopCategory;

// A file whose name is raw bytes, as any program may create one.
void writeRawName(const QString& folder, const QByteArray& name, qint64 size) {
    // The path is built from bytes and created with POSIX calls, so the name reaches the disk
    // without passing through QString.
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const QByteArray bytes(size, 'x');
    // Writes exactly size bytes, so the screenshot byte total can be checked exactly.
    ASSERT_EQ(::write(fd, bytes.constData(), std::size_t(size)), size);
    ::close(fd);
}

// Removes what the temporary folder cannot: names it cannot decode.
struct RawNamesCleanup {
    // The folder is held as encoded bytes so the raw names can be appended without decoding.
    QByteArray folder;
    ~RawNamesCleanup() {
        for (const char* name : {"Screenshot \xff\xfe.png", "caf\xe9.pdf"})
            ::unlink((folder + '/' + name).constData());
        ::rmdir((folder + "/dossier \xe9").constData());
    }
};

TEST(DesktopMonitorTest, FilesAreClassifiedByName) {
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {
        {"Screenshot 2025-01-02 at 10.00.00.png", Kind::screenshots},
        {"Screenshot from 2025-01-02 10-00-00.png", Kind::screenshots},
        {"CleanShot 2025.mp4", Kind::screenshots},
        {"Screen Recording 1.mov", Kind::screenshots},
        {"Screencast from 2025-01-02.webm", Kind::screenshots},
        {"old screen shot.JPG", Kind::screenshots},
        {"holiday.JPEG", Kind::images},
        {"drawing.svg", Kind::images},
        {"notes.MD", Kind::documents},
        {"budget.xlsx", Kind::documents},
        {"archive.tar.gz", Kind::archives},
        {"installer.dmg", Kind::archives},
        {"song.flac", Kind::media},
        {"README", Kind::other},
        {"trailing.", Kind::other},
        {"launcher.desktop", Kind::other},
    };
    // Screenshot-style names win over the extension, so mp4, mov and webm also count as
    // screenshots. Extensions match in any case, only the last one counts (tar.gz is an archive),
    // and a name with no extension or an empty one falls to other.
    for (const auto& c : cases)
        EXPECT_EQ(DesktopMonitor::classify(QString::fromUtf8(c.name)), c.kind) << c.name;
}

TEST(DesktopMonitorTest, SampleCountsKindsAndScreenshotBytesAndSkipsHiddenFiles) {
    test::TempDir dir;
    const QString desk = dir.path();
    ASSERT_TRUE(
        test::writeFile(dir.file("Screenshot 2025-01-02 at 10.00.00.png"), QByteArray(1200, 'p')));
    ASSERT_TRUE(test::writeFile(dir.file("CleanShot 2025.mp4"), QByteArray(300, 'm')));
    ASSERT_TRUE(test::writeFile(dir.file("photo.png"), QByteArray(5000, 'i')));
    ASSERT_TRUE(test::writeFile(dir.file("notes.MD"), "# notes"));
    ASSERT_TRUE(test::writeFile(dir.file("archive.tar.gz"), "gz"));
    ASSERT_TRUE(test::writeFile(dir.file("README"), "read me"));
    ASSERT_TRUE(test::writeFile(dir.file(".hidden-notes.txt"), "secret"));
    ASSERT_TRUE(test::writeFile(dir.file(".config/inside.txt"), "hidden folder"));
    ASSERT_TRUE(QDir(desk).mkpath(QStringLiteral("Projects")));
    ASSERT_TRUE(QDir(desk).mkpath(QStringLiteral("Tool.app/Contents")));
    // A link to a folder is a folder; a dangling link is a file with no size.
    ASSERT_TRUE(QFile::link(dir.file("Projects"), dir.file("Projects link")));
    ASSERT_TRUE(QFile::link(dir.file("gone"), dir.file("screenshot-link.png")));
    // Names that are not UTF-8 still count, by what can be read of them.
    const RawNamesCleanup cleanup{QFile::encodeName(desk)};
    writeRawName(desk, "Screenshot \xff\xfe.png", 700);
    writeRawName(desk, "caf\xe9.pdf", 10);
    ASSERT_EQ(::mkdir((QFile::encodeName(desk) + "/dossier \xe9").constData(), 0755), 0);

    DesktopMonitor monitor(desk);
    const DesktopSummary summary = monitor.sample();

    EXPECT_TRUE(summary.available);
    // The 13 entries are 6 plain files, 3 folders including the link to one and Tool.app, the
    // dangling link, 2 raw-named files and the raw-named folder. The two entries whose names start
    // with a dot are skipped.
    EXPECT_EQ(summary.totalItems, 13);
    EXPECT_EQ(summary.count(Kind::screenshots), 4);
    // Four screenshots count, but the dangling link adds no bytes, so only 1200 + 300 + 700 are
    // totalled.
    EXPECT_EQ(summary.screenshotBytes, 1200 + 300 + 700);
    EXPECT_EQ(summary.count(Kind::images), 1);
    // The two documents are notes.MD and the raw-named pdf.
    EXPECT_EQ(summary.count(Kind::documents), 2);
    EXPECT_EQ(summary.count(Kind::archives), 1);
    EXPECT_EQ(summary.count(Kind::media), 0);
    // The four folders are Projects, its link, Tool.app and the raw-named folder.
    EXPECT_EQ(summary.count(Kind::folders), 4);
    EXPECT_EQ(summary.count(Kind::other), 1);
    EXPECT_EQ(monitor.summary(), summary);
}

TEST(DesktopMonitorTest, AnEmptyDesktopIsAvailableWithNothingOnIt) {
    test::TempDir dir;
    DesktopMonitor monitor(dir.path());
    // Before any sample the summary is not available; a sample of an empty folder is available
    // with zero items.
    EXPECT_FALSE(monitor.summary().available);
    const DesktopSummary summary = monitor.sample();
    EXPECT_TRUE(summary.available);
    EXPECT_EQ(summary.totalItems, 0);
    EXPECT_EQ(summary, (DesktopSummary{0, {}, 0, true}));
}

TEST(DesktopMonitorTest, AFolderThatCannotBeListedKeepsTheSummaryAndAGoneOneEndsIt) {
    test::TempDir dir;
    const QString desk = dir.file(QStringLiteral("Desktop"));
    ASSERT_TRUE(test::writeFile(desk + QStringLiteral("/a.txt"), "a"));
    const QString loop = dir.file(QStringLiteral("loop"));
    // A link that points to itself, so listing through it fails for a reason other than absence.
    ASSERT_TRUE(QFile::link(loop, loop));
    test::LogCapture log;

    // A listing that fails for a reason other than absence keeps what was seen.
    DesktopMonitor looping(loop);
    // A monitor that has never listed successfully has nothing to keep, so its sample is not
    // available.
    EXPECT_FALSE(looping.sample().available);

    DesktopMonitor monitor(desk);
    ASSERT_EQ(monitor.sample().totalItems, 1);
    ASSERT_TRUE(QFile::rename(desk, dir.file(QStringLiteral("Moved"))));
    // The desktop path now leads to the looping link, so listing fails but the previous one-item
    // summary stays available.
    ASSERT_TRUE(QFile::link(loop, desk));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(monitor.sample().available);
        EXPECT_EQ(monitor.summary().totalItems, 1);
    }
    // With the link removed the folder is absent, and every sample becomes the empty default
    // summary.
    ASSERT_TRUE(QFile::remove(desk));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(monitor.sample(), DesktopSummary{});

    // Said once per folder while it fails, not on every sample.
    EXPECT_EQ(log.lines().size(), 2);

    ASSERT_TRUE(QFile::rename(dir.file(QStringLiteral("Moved")), desk));
    // Once the folder is back, the next sample recovers its one item and is available again.
    EXPECT_EQ(monitor.sample().totalItems, 1);
    EXPECT_TRUE(monitor.summary().available);
}

TEST(DesktopMonitorTest, NoFolderMeansNothingIsAvailable) {
    // An empty path is never available.
    DesktopMonitor monitor{QString()};
    EXPECT_FALSE(monitor.sample().available);
}

TEST(DesktopMonitorTest, TheDesktopFolderComesFromTheUserDirectories) {
    test::TempDir dir;
    const QString config = dir.file(QStringLiteral("config"));
    const QString home = QStringLiteral("/home/ana");
    // Without the file the default is Desktop in the home folder. $HOME and ${HOME} expand, and a
    // trailing slash is dropped. A relative path, or a variable that merely starts with HOME,
    // falls back to the default. Bytes that are not valid UTF-8 become the replacement character.
    const struct {
        const char* file;  // nullptr: no user-dirs.dirs
        const char* folder;
    } cases[] = {
        {nullptr, "/home/ana/Desktop"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
         "/home/ana/Schreibtisch"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"/data/desk/\"\n", "/data/desk"},
        {"XDG_DESKTOP_DIR=\"$HOME/\"\n", "/home/ana"},
        {"XDG_DESKTOP_DIR=\"${HOME}/Bureau\"\n", "/home/ana/Bureau"},
        {"XDG_DESKTOP_DIR=\"relative/desk\"\n", "/home/ana/Desktop"},
        {"XDG_DESKTOP_DIR=\"$HOMEWORK/x\"\n", "/home/ana/Desktop"},
        {"XDG_DESKTOP_DIR=\"$HOME/\xc3\xa9\xff\"\n", "/home/ana/\u00e9\ufffd"},
    };
    for (const auto& c : cases) {
        // Removes the file before each case, so a case without a file does not see the previous
        // case's file.
        QFile::remove(config + QStringLiteral("/user-dirs.dirs"));
        if (c.file) {
            ASSERT_TRUE(test::writeFile(config + QStringLiteral("/user-dirs.dirs"), c.file));
        }
        EXPECT_EQ(DesktopMonitor::userDesktopFolder(config, home), QString::fromUtf8(c.folder))
            << (c.file ? c.file : "(none)");
    }
}

}  // namespace
}  // namespace tesk
