#pragma once

#include "seams/Workspaces.h"

namespace tesk {

class X11Connection;

// The desktops of an EWMH window manager: _NET_NUMBER_OF_DESKTOPS and
// _NET_CURRENT_DESKTOP on the root window, watched for changes.
class X11Workspaces final : public WorkspaceSource {
    Q_OBJECT
public:
    explicit X11Workspaces(X11Connection& connection, QObject* parent = nullptr);
    ~X11Workspaces() override;

    std::optional<WorkspaceInfo> workspaces() const override { return last_; }

    // More desktops than this is not a real window manager's answer.
    static constexpr int kMaxDesktops = 1024;

private:
    std::optional<WorkspaceInfo> read();
    void reread();

    X11Connection& connection_;
    int subscription_ = 0;
    std::optional<WorkspaceInfo> last_;
};

}  // namespace tesk
