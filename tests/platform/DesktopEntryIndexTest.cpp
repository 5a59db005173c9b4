/*
 * Tests DesktopEntryIndex, built from a user and a system applications folder inside a temporary
 * folder, listed in that order, together with a locale. The cases cover which localized name is
 * chosen, and how an entry in the earlier folder hides one with the same id in the later folder.
 * They also cover tolerance of malformed files, and how identify turns a window's details into a
 * FrontmostApp. When no entry matches, identify falls back to the window's own details.
 */
#include "platform/DesktopEntryIndex.h"

#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

class DesktopEntryIndexTest : public ::testing::Test {
protected:
    QString userApps() const { return dir.path() + QStringLiteral("/user/applications"); }
    QString systemApps() const { return dir.path() + QStringLiteral("/system/applications"); }

    void write(const QString& folder, const QString& file, const QByteArray& text) {
        ASSERT_TRUE(test::writeFile(folder + QLatin1Char('/') + file, text));
    }
    // The folder order sets precedence, so user entries hide system ones with the same id. The
    // default locale C selects the untranslated keys.
    DesktopEntryIndex index(const QString& locale = QStringLiteral("C")) const {
        return DesktopEntryIndex({userApps(), systemApps()}, locale);
    }

    test::TempDir dir;
};

TEST_F(DesktopEntryIndexTest, NameFollowsTheUserLanguage) {
    // The id is the file name without .desktop. The Name in the Desktop Action section does not
    // replace the entry's own Name.
    write(systemApps(), QStringLiteral("org.example.Notes.desktop"),
          "[Desktop Entry]\nType=Application\nName=Notes\nName[de]=Notizen\n"
          "Name[de_CH]=Notize\nIcon=org.example.Notes\n\n"
          "[Desktop Action new]\nName=New Note\nName[de]=Neue Notiz\n");

    // The most specific match wins. de_CH takes Name[de_CH]; de_DE has no key of its own and falls
    // back to Name[de]; fr_FR falls back to plain Name. The encoding and @modifier in
    // de_CH.UTF-8@euro are ignored.
    const struct {
        const char* locale;
        const char* name;
    } cases[] = {
        {"de_CH", "Notize"}, {"de_DE", "Notizen"}, {"de", "Notizen"},
        {"fr_FR", "Notes"},  {"C", "Notes"},       {"de_CH.UTF-8@euro", "Notize"},
    };
    for (const auto& c : cases) {
        DesktopEntryIndex entries = index(QString::fromLatin1(c.locale));
        const DesktopEntry* entry = entries.byId(QStringLiteral("org.example.Notes"));
        ASSERT_NE(entry, nullptr) << c.locale;
        EXPECT_EQ(entry->name, QString::fromUtf8(c.name)) << c.locale;
        EXPECT_EQ(entry->icon, QStringLiteral("org.example.Notes"));
    }
}

TEST_F(DesktopEntryIndexTest, EarlierFoldersHideLaterOnesEvenWhenHidden) {
    write(userApps(), QStringLiteral("editor.desktop"),
          "[Desktop Entry]\nType=Application\nName=My Editor\n");
    write(systemApps(), QStringLiteral("editor.desktop"),
          "[Desktop Entry]\nType=Application\nName=Editor\nStartupWMClass=EditorWin\n");
    // The user removed the system's viewer; it must not come back.
    write(userApps(), QStringLiteral("viewer.desktop"), "[Desktop Entry]\nHidden=true\n");
    write(systemApps(), QStringLiteral("viewer.desktop"),
          "[Desktop Entry]\nType=Application\nName=Viewer\n");
    write(systemApps(), QStringLiteral("site.desktop"),
          "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n");

    DesktopEntryIndex entries = index();
    ASSERT_NE(entries.byId(QStringLiteral("editor")), nullptr);
    EXPECT_EQ(entries.byId(QStringLiteral("editor"))->name, QStringLiteral("My Editor"));
    // The system editor is hidden entirely, so its StartupWMClass leads to no entry.
    EXPECT_EQ(entries.byStartupWMClass(QStringLiteral("EditorWin")), nullptr);
    EXPECT_EQ(entries.byId(QStringLiteral("viewer")), nullptr);
    // A Type=Link entry is left out, while entries with no Type line at all are indexed in the
    // later tests.
    EXPECT_EQ(entries.byId(QStringLiteral("site")), nullptr);
}

TEST_F(DesktopEntryIndexTest, OddFilesAreReadWithoutHarm) {
    // A file in a subfolder gets its relative path as its id, with the slash turned into a dash:
    // kde4-kcalc.
    write(systemApps(), QStringLiteral("kde4/kcalc.desktop"),
          "[Desktop Entry]\nName=KCalc\\sPro\\\\1\nIcon=/opt/kcalc/icon.png\n");
    write(systemApps(), QStringLiteral("broken.desktop"),
          "\xff\xfe garbage\n[Desktop Entry]\nName=Caf\xe9\nName[\xff]=x\n=\n[Desktop Entry\n");
    write(systemApps(), QStringLiteral("empty.desktop"), "");

    DesktopEntryIndex entries = index(QStringLiteral("de_DE"));
    const DesktopEntry* calc = entries.byId(QStringLiteral("kde4-kcalc"));
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(calc->name, QStringLiteral("KCalc Pro\\1"));
    EXPECT_EQ(calc->icon, QStringLiteral("/opt/kcalc/icon.png"));
    // Bad bytes, a line with no key, an unclosed group header and an empty file do not stop
    // indexing; the entry is still found, with a name starting "Caf".
    const DesktopEntry* broken = entries.byId(QStringLiteral("broken"));
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->name.startsWith(QStringLiteral("Caf")));
}

TEST_F(DesktopEntryIndexTest, WindowsAreMatchedToTheirApplication) {
    write(systemApps(), QStringLiteral("org.gnome.Calculator.desktop"),
          "[Desktop Entry]\nName=Calculator\nIcon=accessories-calculator\n");
    write(systemApps(), QStringLiteral("org.kde.dolphin.desktop"),
          "[Desktop Entry]\nName=Dolphin\n");
    write(systemApps(), QStringLiteral("chat-web.desktop"),
          "[Desktop Entry]\nName=Chat\nStartupWMClass=chat.example.org\n");
    write(systemApps(), QStringLiteral("browser.desktop"),
          "[Desktop Entry]\nName=Browser\nStartupWMClass=Browser\n");
    write(systemApps(), QStringLiteral("firefox-esr.desktop"),
          "[Desktop Entry]\nName=Firefox ESR\nIcon=firefox-esr\n");
    DesktopEntryIndex entries = index();

    // The chat case shows that the first class string is tried before the second: Browser would
    // match the browser entry, yet chat-web is chosen.
    const struct {
        WindowIdentity window;
        std::optional<FrontmostApp> expected;
    } cases[] = {
        {{QStringLiteral("org.gnome.Calculator"),
          {},
          QStringLiteral("gnome-calculator"),
          QStringLiteral("Gnome-calculator"),
          {}},
         FrontmostApp{QStringLiteral("org.gnome.Calculator"), QStringLiteral("Calculator"),
                      QStringLiteral("accessories-calculator")}},
        {{{}, QStringLiteral("/usr/share/applications/org.kde.dolphin.desktop"), {}, {}, {}},
         FrontmostApp{QStringLiteral("org.kde.dolphin"), QStringLiteral("Dolphin"), {}}},
        // A web app: its own instance under the browser's class.
        {{{}, {}, QStringLiteral("chat.example.org"), QStringLiteral("Browser"), {}},
         FrontmostApp{QStringLiteral("chat-web"), QStringLiteral("Chat"), {}}},
        {{{}, {}, QStringLiteral("navigator"), QStringLiteral("browser"), {}},
         FrontmostApp{QStringLiteral("browser"), QStringLiteral("Browser"), {}}},
        {{{}, {}, QStringLiteral("Navigator"), QStringLiteral("Firefox-esr"), {}},
         FrontmostApp{QStringLiteral("firefox-esr"), QStringLiteral("Firefox ESR"),
                      QStringLiteral("firefox-esr")}},
        // No installed application: the window class, then the hints, then the process.
        {{QStringLiteral("org.example.Unknown"),
          {},
          QStringLiteral("tool"),
          QStringLiteral("Tool"),
          QStringLiteral("tool-bin")},
         FrontmostApp{QStringLiteral("Tool"), QStringLiteral("Tool"), {}}},
        {{{}, {}, QStringLiteral("caf\u00e9"), {}, {}},
         FrontmostApp{QStringLiteral("caf\u00e9"), QStringLiteral("caf\u00e9"), {}}},
        {{QStringLiteral("org.example.Unknown"), {}, {}, {}, QStringLiteral("tool-bin")},
         FrontmostApp{
             QStringLiteral("org.example.Unknown"), QStringLiteral("org.example.Unknown"), {}}},
        {{{}, {}, {}, {}, QStringLiteral("tool-bin")},
         FrontmostApp{QStringLiteral("tool-bin"), QStringLiteral("tool-bin"), {}}},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        // A window is matched by entry id, by the base name of a desktop file path, or by
        // StartupWMClass. Case is ignored when a class is compared with an id, so Firefox-esr
        // finds firefox-esr. With no match, the id and the name both come from the window and the
        // icon stays empty. An all-empty window gives nothing.
        const std::optional<FrontmostApp> app = entries.identify(c.window);
        ASSERT_EQ(app.has_value(), c.expected.has_value()) << c.window.wmClass.toStdString();
        if (!app)
            continue;
        EXPECT_EQ(app->bundleID, c.expected->bundleID);
        EXPECT_EQ(app->name, c.expected->name);
        EXPECT_EQ(app->iconPath, c.expected->iconPath) << app->bundleID.toStdString();
    }
}

}  // namespace
}  // namespace tesk
