#include "platform/DesktopEntryIndex.h"

#include "platform/XdgPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>

namespace tesk {

namespace {

constexpr qint64 kMaxEntryBytes = 256 * 1024;

// Escapes of desktop-entry string values: \s \n \t \r \\.
QString unescape(const QString& raw) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            out.append(c);
            continue;
        }
        switch (raw.at(++i).unicode()) {
            case 's':
                out.append(QLatin1Char(' '));
                break;
            case 'n':
                out.append(QLatin1Char('\n'));
                break;
            case 't':
                out.append(QLatin1Char('\t'));
                break;
            case 'r':
                out.append(QLatin1Char('\r'));
                break;
            case '\\':
                out.append(QLatin1Char('\\'));
                break;
            default:
                out.append(QLatin1Char('\\'));
                out.append(raw.at(i));
        }
    }
    return out;
}

// The keys of the [Desktop Entry] group; other groups (actions) are skipped.
QHash<QString, QString> mainGroup(const QByteArray& bytes) {
    QHash<QString, QString> keys;
    bool inMain = false;
    for (const QByteArray& rawLine : bytes.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (inMain)
                break;
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inMain || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!keys.contains(key))
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

QStringList languageKeysFor(const QString& localeName) {
    QString base = localeName.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    QStringList keys;
    if (base.isEmpty() || base == QLatin1String("C") || base == QLatin1String("POSIX"))
        return keys;
    keys << QStringLiteral("Name[%1]").arg(base);
    const QString language = base.section(QLatin1Char('_'), 0, 0);
    if (language != base)
        keys << QStringLiteral("Name[%1]").arg(language);
    return keys;
}

// An id from _KDE_NET_WM_DESKTOP_FILE, which may be a path and may end in ".desktop".
QString kdeDesktopId(const QString& value) {
    QString id = value.section(QLatin1Char('/'), -1);
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    return id;
}

FrontmostApp fromEntry(const DesktopEntry& entry) {
    FrontmostApp app{entry.id, entry.name, std::nullopt};
    if (!entry.icon.isEmpty())
        app.iconPath = entry.icon;
    return app;
}

}  // namespace

DesktopEntryIndex::DesktopEntryIndex(QStringList applicationFolders, QString localeName)
    : folders_(std::move(applicationFolders)), languageKeys_(languageKeysFor(localeName)) {}

QStringList DesktopEntryIndex::applicationFolders() {
    QStringList folders{xdg::dataHome() + QStringLiteral("/applications")};
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            folders << QDir::cleanPath(dir) + QStringLiteral("/applications");
    }
    return folders;
}

void DesktopEntryIndex::loadOnce() {
    if (loaded_)
        return;
    loaded_ = true;
    for (const QString& folder : folders_)
        loadFolder(folder);
}

void DesktopEntryIndex::loadFolder(const QString& folder) {
    const QDir root(folder);
    QStringList files;
    // The suffix is compared by hand: a name filter would compile a regular
    // expression, and with it half a megabyte of matcher, for one suffix.
    QDirIterator it(folder, QDir::Files | QDir::Readable,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".desktop")))
            files << path;
    }
    // Within a folder the first file of a window class wins; keep that stable.
    std::sort(files.begin(), files.end());
    for (const QString& path : files) {
        QString id = root.relativeFilePath(path);
        id.chop(8);  // ".desktop"
        id.replace(QLatin1Char('/'), QLatin1Char('-'));
        if (!seenIds_.contains(id)) {
            seenIds_.insert(id);
            loadFile(path, id);
        }
    }
}

void DesktopEntryIndex::loadFile(const QString& path, const QString& id) {
    QFile file(path);
    if (file.size() > kMaxEntryBytes || !file.open(QIODevice::ReadOnly))
        return;
    const QHash<QString, QString> keys = mainGroup(file.readAll());
    const QString type = keys.value(QStringLiteral("Type"), QStringLiteral("Application"));
    // Hidden=true marks the id as removed; it still hides the same id further down.
    if (type != QLatin1String("Application") ||
        keys.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return;

    DesktopEntry entry{id, unescape(keys.value(QStringLiteral("Name"))),
                       unescape(keys.value(QStringLiteral("Icon")))};
    for (const QString& key : languageKeys_) {
        const QString localized = unescape(keys.value(key));
        if (!localized.isEmpty()) {
            entry.name = localized;
            break;
        }
    }
    const int index = int(entries_.size());
    entries_.push_back(std::move(entry));
    byId_.insert(id.toLower(), index);
    const QString startupClass = unescape(keys.value(QStringLiteral("StartupWMClass"))).toLower();
    if (!startupClass.isEmpty() && !byStartupClass_.contains(startupClass))
        byStartupClass_.insert(startupClass, index);
}

const DesktopEntry* DesktopEntryIndex::byId(const QString& id) {
    loadOnce();
    const auto found = byId_.constFind(id.toLower());
    return found == byId_.cend() ? nullptr : &entries_[std::size_t(*found)];
}

const DesktopEntry* DesktopEntryIndex::byStartupWMClass(const QString& wmClass) {
    loadOnce();
    const auto found = byStartupClass_.constFind(wmClass.toLower());
    return found == byStartupClass_.cend() ? nullptr : &entries_[std::size_t(*found)];
}

std::optional<FrontmostApp> DesktopEntryIndex::identify(const WindowIdentity& window) {
    const QString kdeId = kdeDesktopId(window.kdeDesktopFile);
    for (const QString* hint : {&window.gtkApplicationId, &kdeId}) {
        if (hint->isEmpty())
            continue;
        if (const DesktopEntry* entry = byId(*hint))
            return fromEntry(*entry);
    }
    // The instance first: browsers give each web app its own instance name
    // under one shared class.
    for (const QString* name : {&window.wmInstance, &window.wmClass}) {
        if (name->isEmpty())
            continue;
        if (const DesktopEntry* entry = byStartupWMClass(*name))
            return fromEntry(*entry);
    }
    for (const QString* name : {&window.wmInstance, &window.wmClass}) {
        if (name->isEmpty())
            continue;
        if (const DesktopEntry* entry = byId(*name))
            return fromEntry(*entry);
    }
    for (const QString* name : {&window.wmClass, &window.wmInstance, &window.gtkApplicationId,
                                &kdeId, &window.processName}) {
        if (!name->isEmpty())
            return FrontmostApp{*name, *name, std::nullopt};
    }
    return std::nullopt;
}

}  // namespace tesk
