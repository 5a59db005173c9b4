/*
 * Summarises the user's desktop folder: the folder is located from user-dirs.dirs, then listed
 * with POSIX directory calls, and each visible entry is counted under a category chosen by its
 * name, or as a folder by its type, with screenshot sizes added up. A listing replaces the stored
 * summary only once it has run to its end without error. failing_ lets a run of unreadable samples
 * log one line, and a complete listing clears it.
 */
#include "monitors/DesktopMonitor.h"

#include "platform/Log.h"
#include "platform/XdgPaths.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstring>

namespace tesk {

namespace {

// An exact match against the list; classify has already lowercased the extension.
bool hasExtensionIn(const QString& extension, std::initializer_list<const char*> list) {
    for (const char* candidate : list) {
        if (extension == QLatin1String(candidate))
            return true;
    }
    return false;
}

std::size_t slot(DesktopCategory category) {
    return static_cast<std::size_t>(category);
}

// The value of an xdg-user-dirs line: "$HOME/Desktop" or "/absolute/path".
QString userDirValue(QString value, const QString& home) {
    // Strips one pair of surrounding quotes and unescapes \" before looking at the path. With home
    // /home/a, "$HOME/Desk" gives /home/a/Desk; "$HOMEx" or a relative path gives an empty string,
    // which the caller skips.
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    value.replace(QLatin1String("\\\""), QLatin1String("\""));
    for (const QLatin1String prefix : {QLatin1String("${HOME}"), QLatin1String("$HOME")}) {
        if (value.startsWith(prefix)) {
            const QString rest = value.mid(prefix.size());
            if (rest.isEmpty() || rest.startsWith(QLatin1Char('/')))
                return QDir::cleanPath(home + rest);
            return {};
        }
    }
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QString();
}

// Type and size of one entry; symbolic links are followed, so a link to a
// folder counts as a folder.
struct EntryFacts {
    bool isDirectory = false;
    std::int64_t size = 0;
};

// Uses the directory entry's type when that settles the answer, avoiding a stat call; an unknown
// type, a symbolic link, or a non-folder whose size is needed goes to fstatat, which follows
// links. If fstatat fails, the entry counts as a non-folder of size 0.
EntryFacts factsOf(int folderFd, const dirent& entry, bool needSize) {
    EntryFacts facts;
    facts.isDirectory = entry.d_type == DT_DIR;
    const bool typeKnown = entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK;
    if (typeKnown && (facts.isDirectory || !needSize))
        return facts;
    struct stat info {};
    if (fstatat(folderFd, entry.d_name, &info, 0) == 0) {
        facts.isDirectory = S_ISDIR(info.st_mode);
        facts.size = info.st_size;
    }
    return facts;
}

}  // namespace

DesktopMonitor::DesktopMonitor(QString folder) : folder_(std::move(folder)) {}

// Takes the first XDG_DESKTOP_DIR line whose value resolves; the 16 skipped characters are that
// key and its '='. Commented lines do not start with the key and are passed over. With no file or
// no usable line, the fallback is home/Desktop.
QString DesktopMonitor::userDesktopFolder(const QString& configHome, const QString& home) {
    QFile dirs(configHome + QStringLiteral("/user-dirs.dirs"));
    if (dirs.open(QIODevice::ReadOnly)) {
        for (const QByteArray& raw : dirs.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (!line.startsWith(QLatin1String("XDG_DESKTOP_DIR=")))
                continue;
            const QString folder = userDirValue(line.mid(16), home);
            if (!folder.isEmpty())
                return folder;
        }
    }
    return QDir::cleanPath(home + QStringLiteral("/Desktop"));
}

QString DesktopMonitor::userDesktopFolder() {
    return userDesktopFolder(xdg::configHome(), QDir::homePath());
}

DesktopCategory DesktopMonitor::classify(const QString& fileName) {
    // Names are lowercased, and the screenshot marks are checked before any extension, so
    // "Screenshot 2.PNG" counts as a screenshot, not an image.
    const QString name = fileName.toLower();
    // "screencast" is how GNOME names its screen recordings.
    for (const char* mark : {"screenshot", "screen shot", "screen recording", "screencast"}) {
        if (name.contains(QLatin1String(mark)))
            return DesktopCategory::screenshots;
    }
    if (name.startsWith(QLatin1String("cleanshot")))
        return DesktopCategory::screenshots;

    // Only the text after the last dot counts: "notes.tar.gz" gives "gz", an archive; a name with
    // no dot gets an empty extension and falls to other.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    if (hasExtensionIn(extension, {"png", "jpg", "jpeg", "gif", "heic", "heif", "webp", "tiff",
                                   "tif", "bmp", "svg"}))
        return DesktopCategory::images;
    if (hasExtensionIn(extension, {"pdf", "doc", "docx", "txt", "md", "rtf", "pages", "key",
                                   "numbers", "xls", "xlsx", "ppt", "pptx", "csv"}))
        return DesktopCategory::documents;
    if (hasExtensionIn(extension, {"zip", "dmg", "rar", "7z", "tar", "gz", "pkg"}))
        return DesktopCategory::archives;
    if (hasExtensionIn(extension,
                       {"mp4", "mov", "m4v", "avi", "mkv", "mp3", "wav", "m4a", "aiff", "flac"}))
        return DesktopCategory::media;
    return DesktopCategory::other;
}

DesktopSummary DesktopMonitor::sample() {
    // An empty folder path returns the default summary every time.
    if (folder_.isEmpty())
        return summary_;
    // Raw names, so that a name that is not valid UTF-8 is still counted
    // and its size still read.
    DIR* folder = opendir(QFile::encodeName(folder_).constData());
    if (folder == nullptr) {
        const int error = errno;
        // Logs only on the first failure of a run; failing_ is cleared by the next complete
        // listing.
        if (!failing_) {
            failing_ = true;
            logLine(monitorsLog(), QStringLiteral("desktop folder %1 not readable (%2)")
                                       .arg(folder_, QString::fromLocal8Bit(std::strerror(error))));
        }
        // A desktop folder that is gone has nothing on it to show.
        if (error == ENOENT || error == ENOTDIR)
            summary_ = DesktopSummary{};
        return summary_;
    }

    DesktopSummary next;
    next.available = true;
    const int folderFd = dirfd(folder);
    // Set false when readdir stops on an error rather than at the end of the folder.
    bool complete = true;
    for (;;) {
        // readdir returns null both at the end and on error; clearing errno first is the only way
        // to tell them apart.
        errno = 0;
        const dirent* entry = readdir(folder);
        if (entry == nullptr) {
            complete = errno == 0;
            break;
        }
        if (entry->d_name[0] == '.')
            continue;  // hidden, and the "." and ".." entries
        ++next.totalItems;
        // Classified by name first so that factsOf reads sizes only for screenshot candidates.
        const DesktopCategory byName = classify(QString::fromUtf8(entry->d_name));
        const EntryFacts facts = factsOf(folderFd, *entry, byName == DesktopCategory::screenshots);
        // A folder overrides its name: a folder named "Screenshots" counts under folders and adds
        // no bytes.
        const DesktopCategory kind = facts.isDirectory ? DesktopCategory::folders : byName;
        ++next.counts[slot(kind)];
        if (kind == DesktopCategory::screenshots)
            next.screenshotBytes += facts.size;
    }
    closedir(folder);
    // A partial listing is discarded and the previous summary returned.
    if (!complete)
        return summary_;
    failing_ = false;
    summary_ = next;
    return summary_;
}

}  // namespace tesk
