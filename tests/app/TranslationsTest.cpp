/*
 * Checks that installing a translation makes texts from the command line, the wallpaper framing,
 * web errors and the connections command come out in German, while texts lacking a translation
 * stay in English. One helper object keeps a German translator installed for a single scope and
 * removes it afterwards. Another helper captures what a call prints to standard error by pointing
 * file descriptor 2 at a temporary file and restoring it afterwards.
 */
#include "app/CommandLine.h"
#include "app/ConnectionsCommand.h"
#include "app/Translations.h"
#include "model/MonitorRecords.h"
#include "platform/WebError.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "wallpaper/StatFraming.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QTranslator>
#include <cstdio>

namespace tesk {
namespace {

// Translations of a few texts, compiled by the build into TESK_TEST_TRANSLATIONS.
QStringList translationFolders(const test::TempDir& empty) {
    // The empty temporary folder comes first, so the lookup must pass over a folder without the
    // file before it finds the one the build filled.
    return {empty.path(), QStringLiteral(TESK_TEST_TRANSLATIONS)};
}

// German installed for the life of one test.
class InGerman {
public:
    // The test expects a translator to be found for an Austrian German locale; a null pointer
    // means none was.
    explicit InGerman(const QStringList& folders)
        : translator_(installTranslation(QStringLiteral("tesk"),
                                         QLocale(QLocale::German, QLocale::Austria), folders)) {}
    // The translator is removed from the application before it is deleted, so the application
    // keeps no pointer to freed memory.
    ~InGerman() {
        if (translator_)
            QCoreApplication::removeTranslator(translator_);
        delete translator_;
    }
    // Copying is barred because two copies would remove and delete the same translator twice.
    InGerman(const InGerman&) = delete;
    InGerman& operator=(const InGerman&) = delete;
    bool loaded() const { return translator_ != nullptr; }

private:
    QTranslator* translator_;
};

// What `run` writes to the process's standard error.
template <typename Run>
QString standardErrorOf(const QString& file, Run run) {
    // Flushing first keeps output already buffered from landing in the file; the flush after run
    // pushes what run buffered into the file before descriptor 2 is put back.
    std::fflush(stderr);
    // The original descriptor is duplicated so it can be restored; once dup2 has made descriptor 2
    // refer to the file, the separate target descriptor is no longer needed.
    const int saved = dup(STDERR_FILENO);
    const int target = open(file.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(target, STDERR_FILENO);
    close(target);
    run();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    return QString::fromLocal8Bit(test::readFile(file));
}

TEST(Translations, TheUsersLanguageIsLoadedFromTheFirstFolderThatHasIt) {
    test::TempDir empty;
    // Neither folder holds a French translation, so nothing is installed.
    EXPECT_EQ(installTranslation(QStringLiteral("tesk"), QLocale(QLocale::French),
                                 translationFolders(empty)),
              nullptr);

    QString help;
    {
        // The help is parsed inside this scope, while the translator is installed; the resulting
        // string outlives the translator.
        const InGerman german(translationFolders(empty));
        ASSERT_TRUE(german.loaded());
        help = parseCommandLine({QStringLiteral("tesk"), QStringLiteral("--help")}).output;
    }
    EXPECT_TRUE(help.startsWith(
        QStringLiteral("Aufruf: tesk [--platform x11|wayland] [--help | --version]\n")))
        << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("Commands (tesk COMMAND --help tells more)")))
        << "a text without a translation stays as it is";
}

// A sentence with its figures placed by the translator, a web error and a
// command's error, each from its own layer.
TEST(Translations, TextsOfEveryLayerComeOutTranslated) {
    test::TempDir home;
    // The old value is kept so it can be put back at the end; a null value means the variable was
    // unset, which is why the end unsets it rather than setting it empty.
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    const QString defaults = home.file(QStringLiteral("Vimo/defaults.json"));
    // The settings file under the temporary config home holds invalid JSON, which makes the
    // connections command fail with exit code 1 and name that file.
    ASSERT_TRUE(test::writeFile(defaults, "{ not json"));

    CalendarSummary calendar;
    calendar.nextEventStart = QDateTime(QDate(2026, 3, 2), QTime(14, 30));
    calendar.minutesUntilNext = 5;
    CommandLine list;
    list.action = CommandLine::Action::connections;

    const InGerman german(translationFolders(home));
    ASSERT_TRUE(german.loaded());
    // The translation places the time and the minutes in its own word order.
    EXPECT_EQ(framing::nextMeeting(calendar, true),
              QStringLiteral("Um 14:30 geht es weiter, in 5 Min."));
    EXPECT_EQ(WebError{WebError::Kind::timedOut}.text(),
              QStringLiteral("Die Anfrage hat zu lange gedauert."));
    int exitCode = 0;
    const QString printed = standardErrorOf(home.file(QStringLiteral("stderr")),
                                            [&] { exitCode = runConnectionsCommand(list); });
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(printed, QStringLiteral("tesk: die Einstellungsdatei %1 ist kein gültiges JSON; "
                                      "bitte zuerst reparieren\n")
                           .arg(defaults));
    if (configHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configHome);
}

}  // namespace
}  // namespace tesk
