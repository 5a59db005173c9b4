#pragma once

#include <QObject>
#include <optional>

namespace tesk {

// The window manager's desktops (workspaces), shared by all displays:
// `count` desktops numbered from 0, of which `current` is in view.
struct WorkspaceInfo {
    int count = 0;
    int current = 0;

    friend bool operator==(const WorkspaceInfo&, const WorkspaceInfo&) = default;
};

// Where the desktops come from. Nothing means the window manager publishes
// none (or nonsense), and windows then show on every desktop.
class WorkspaceSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::optional<WorkspaceInfo> workspaces() const = 0;

signals:
    // The number of desktops or the one in view changed.
    void changed();
};

}  // namespace tesk
