#pragma once

#include "seams/Workspaces.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tesk {

// One desktop (workspace) of the window manager.
struct DesktopSpace {
    quint64 id = 0;     // the window manager's index of the desktop, from 0
    int index = 0;      // its number for the user, from 1
    QString displayID;  // empty: the desktops are shared by all displays
    bool isCurrent = false;

    friend bool operator==(const DesktopSpace&, const DesktopSpace&) = default;
};

struct SpacesSnapshot {
    std::vector<DesktopSpace> desktops;
    std::vector<quint64> everySpaceID;
    std::map<QString, quint64> activeByDisplay;

    friend bool operator==(const SpacesSnapshot&, const SpacesSnapshot&) = default;
};

// The desktops of `info`; nothing gives no desktops at all.
SpacesSnapshot spacesOf(const std::optional<WorkspaceInfo>& info);

// The desktops a window pinned to `numbers` on `display` goes to: those of
// the display with one of the numbers (the desktops of every display when
// none is the display's). Empty means every desktop.
std::set<quint64> pinTargets(const SpacesSnapshot& snapshot, const std::set<int>& numbers,
                             const std::optional<QString>& display);

// Confines windows to chosen desktops. The window manager does not manage
// desktop-level windows, so a window shows on a desktop by being mapped while
// that desktop is in view: each pinned window is shown or hidden on every
// change of the desktops, and the latest pin of a window is the one that
// holds.
class SpacesManager : public QObject {
    Q_OBJECT
public:
    explicit SpacesManager(WorkspaceSource& source, QObject* parent = nullptr);

    SpacesSnapshot snapshot() const { return spacesOf(source_.workspaces()); }

    // True when the window manager publishes its desktops.
    bool isAvailable() const { return source_.workspaces().has_value(); }

    // Shows `window` only on the desktops numbered `desktops` (of `display`),
    // or on every desktop when that is nothing, empty, or names no desktop.
    void pin(QWindow& window, const std::optional<std::set<int>>& desktops,
             const std::optional<QString>& display);

signals:
    // The number of desktops or the one in view changed; the windows have
    // already been shown or hidden.
    void desktopsChanged();

private:
    struct Intent {
        QPointer<QWindow> window;
        std::set<int> desktops;
        std::optional<QString> display;
    };

    void applyAll();
    static void apply(const Intent& intent, const SpacesSnapshot& snapshot);

    WorkspaceSource& source_;
    std::vector<Intent> intents_;
};

}  // namespace tesk
