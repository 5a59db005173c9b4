#pragma once

#include "platform/DefaultsStore.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <chrono>

namespace tesk {

// Follows outside edits of the defaults file. It watches the file and the
// folders it lives in: an editor that saves by writing a new file and
// renaming it over the old one replaces the file a watch was on, and a file
// linked from elsewhere (a dotfiles repository) changes in its own folder.
// Once a burst of changes has settled (or gone on for four settling times)
// the store reloads, and what it found is reported unless it is nothing.
class DefaultsFileWatcher : public QObject {
    Q_OBJECT
public:
    explicit DefaultsFileWatcher(DefaultsStore& store,
                                 std::chrono::milliseconds settle = std::chrono::milliseconds(200),
                                 QObject* parent = nullptr);

signals:
    void reloaded(const DefaultsReload& result);

private:
    void noticeChange();
    void watchPaths();
    void reloadNow();

    DefaultsStore& store_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    QElapsedTimer burst_;
    std::chrono::milliseconds longestWait_;
};

}  // namespace tesk
