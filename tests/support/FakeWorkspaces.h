#pragma once

#include "seams/Workspaces.h"

#include <optional>

namespace tesk::test {

// Desktops a test sets by hand; each change is announced as the window
// manager's would be.
class FakeWorkspaces final : public WorkspaceSource {
public:
    explicit FakeWorkspaces(std::optional<WorkspaceInfo> initial = std::nullopt) : info(initial) {}
    std::optional<WorkspaceInfo> workspaces() const override { return info; }
    void set(std::optional<WorkspaceInfo> value) {
        info = value;
        emit changed();
    }
    std::optional<WorkspaceInfo> info;
};

}  // namespace tesk::test
