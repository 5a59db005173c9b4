#pragma once

#include "seams/FrontmostAppSource.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tesk {

// One installed application, from its .desktop file.
struct DesktopEntry {
    QString id;    // the desktop-file id without ".desktop", e.g. "org.gnome.Calculator"
    QString name;  // Name in the user's language; may be empty
    QString icon;  // Icon=: an absolute file path or an icon-theme name; may be empty
};

// What a window says about the application that owns it. Any field may be empty.
struct WindowIdentity {
    QString gtkApplicationId;  // _GTK_APPLICATION_ID
    QString kdeDesktopFile;    // _KDE_NET_WM_DESKTOP_FILE: an id or a path
    QString wmInstance;        // WM_CLASS, first string
    QString wmClass;           // WM_CLASS, second string
    QString processName;       // name of the window's local process, while it runs
};

// The installed applications of the XDG application folders, read once on
// first use. Files earlier in the folder list hide files with the same id
// later on, as the desktop-entry rules say.
class DesktopEntryIndex {
public:
    // `localeName` as QLocale::name() gives it ("de_DE"); "C" reads plain Name.
    DesktopEntryIndex(QStringList applicationFolders, QString localeName);

    // $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS/applications.
    static QStringList applicationFolders();

    // Case-insensitive look-ups; null when nothing matches.
    const DesktopEntry* byId(const QString& id);
    const DesktopEntry* byStartupWMClass(const QString& wmClass);

    // The application of a window: its desktop-file entry when one matches,
    // else its window class, else its process name; nullopt when the window
    // tells nothing.
    std::optional<FrontmostApp> identify(const WindowIdentity& window);

    // The entries read so far (none before the first look-up).
    qsizetype entryCount() const { return qsizetype(entries_.size()); }

private:
    void loadOnce();
    void loadFolder(const QString& folder);
    void loadFile(const QString& path, const QString& id);

    QStringList folders_;
    QStringList languageKeys_;  // "Name[de_DE]", "Name[de]", best first
    bool loaded_ = false;
    std::vector<DesktopEntry> entries_;
    QSet<QString> seenIds_;
    QHash<QString, int> byId_;            // lower-case id -> entry
    QHash<QString, int> byStartupClass_;  // lower-case StartupWMClass -> entry
};

}  // namespace tesk
