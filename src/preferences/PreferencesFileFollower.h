#pragma once

#include "platform/DefaultsFileWatcher.h"
#include "preferences/PreferencesStore.h"
#include "preferences/ProblemTeller.h"
#include "seams/DesktopNotifier.h"

#include <QObject>
#include <chrono>

namespace tesk {

// Keeps the running preferences in step with the defaults file as the user
// edits it by hand: the keys an edit changed are read anew (and their
// notifications posted, so the wallpaper and the pet follow); a file that
// cannot be read is told once, with its line and column, and left as it is
// while changes made meanwhile wait in memory. Nothing else is done again: a
// reload only ever reads.
class PreferencesFileFollower : public QObject {
    Q_OBJECT
public:
    PreferencesFileFollower(DefaultsStore& defaults, PreferencesStore& preferences,
                            DesktopNotifier* notifier,
                            std::chrono::milliseconds settle = std::chrono::milliseconds(200),
                            QObject* parent = nullptr);

    // A reload's outcome, as the watcher reports it.
    void apply(const DefaultsReload& result);

signals:
    // The keys an edit changed, after the preferences took them in.
    void keysChanged(const QStringList& keys);
    // An edit was dealt with: taken in, or told as unreadable.
    void applied();

private:
    QString problemText(const DefaultsReadProblem& problem) const;
    void tellReadableAgain(const QStringList& mergedKeys);

    DefaultsStore& defaults_;
    PreferencesStore& preferences_;
    ProblemTeller teller_;
    DefaultsFileWatcher watcher_;
};

}  // namespace tesk
