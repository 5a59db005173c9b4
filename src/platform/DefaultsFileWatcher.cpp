#include "platform/DefaultsFileWatcher.h"

#include "platform/Log.h"

#include <QDir>
#include <QFileInfo>

namespace tesk {

DefaultsFileWatcher::DefaultsFileWatcher(DefaultsStore& store, std::chrono::milliseconds settle,
                                         QObject* parent)
    : QObject(parent), store_(store), longestWait_(settle * 4) {
    settle_.setSingleShot(true);
    settle_.setInterval(settle);
    connect(&settle_, &QTimer::timeout, this, &DefaultsFileWatcher::reloadNow);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &DefaultsFileWatcher::noticeChange);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this,
            &DefaultsFileWatcher::noticeChange);
    const QString folder = QFileInfo(store_.filePath()).absolutePath();
    if (!QDir().mkpath(folder))
        logLine(platformLog(), QStringLiteral("cannot create the folder %1 to watch").arg(folder));
    watchPaths();
}

// A replaced or removed file drops out of the watch; it is added again as
// soon as a file is there.
void DefaultsFileWatcher::watchPaths() {
    const QFileInfo file(store_.filePath());
    QStringList paths{file.absolutePath()};
    if (file.exists()) {
        paths.append(file.absoluteFilePath());
        const QString target = file.canonicalFilePath();
        if (!target.isEmpty() && target != file.absoluteFilePath())
            paths.append(QFileInfo(target).absolutePath());
    }
    const QStringList watched = watcher_.files() + watcher_.directories();
    for (const QString& path : paths) {
        if (!watched.contains(path))
            watcher_.addPath(path);
    }
}

void DefaultsFileWatcher::noticeChange() {
    watchPaths();
    if (!settle_.isActive()) {
        burst_.start();
        settle_.start();
    } else if (burst_.elapsed() < longestWait_.count()) {
        settle_.start();
    }
}

void DefaultsFileWatcher::reloadNow() {
    watchPaths();
    const DefaultsReload result = store_.reload();
    if (!result.isEmpty())
        emit reloaded(result);
}

}  // namespace tesk
