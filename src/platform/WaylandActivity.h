#pragma once

#include "platform/DesktopEntryIndex.h"
#include "seams/FrontmostAppSource.h"
#include "seams/IdleSource.h"

#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

struct zwlr_foreign_toplevel_handle_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle_timeout;

namespace tesk {

class WaylandClient;

// The application in front, from the compositor's list of windows
// (wlr-foreign-toplevel-management): the window it marks activated, its
// app id matched to an installed application as on X11.
class WaylandFrontmostApp : public FrontmostAppSource {
public:
    WaylandFrontmostApp(WaylandClient& client, DesktopEntryIndex index);
    ~WaylandFrontmostApp() override;

    // True where the compositor lists its windows.
    bool isAvailable() const { return available_; }
    std::optional<FrontmostApp> frontmost() override;
    void setActivationCallback(ActivationCallback callback) override;

private:
    friend struct ToplevelEvents;
    struct Toplevel {
        QString appId;
        QString title;
        bool activated = false;     // as last told, up to its done
        bool wasActivated = false;  // as of its last done
    };

    void toplevelDone(zwlr_foreign_toplevel_handle_v1* handle);
    void toplevelClosed(zwlr_foreign_toplevel_handle_v1* handle);
    std::optional<FrontmostApp> identify(const Toplevel& toplevel);

    WaylandClient& client_;
    DesktopEntryIndex index_;
    bool available_ = false;
    std::map<zwlr_foreign_toplevel_handle_v1*, Toplevel> toplevels_;
    zwlr_foreign_toplevel_handle_v1* active_ = nullptr;
    ActivationCallback onActivation_;
};

// Time since the last input, from the compositor's idle notifications
// (ext-idle-notify-v1, else org_kde_kwin_idle): told after a second without
// input and again at the next input, so it is known to the second.
class WaylandIdleSource : public IdleSource {
public:
    using Now = std::function<std::chrono::steady_clock::time_point()>;
    explicit WaylandIdleSource(
        WaylandClient& client, Now now = [] { return std::chrono::steady_clock::now(); });
    ~WaylandIdleSource() override;

    bool isAvailable() const { return ext_ || kde_; }
    double secondsSinceLastInput() override;

private:
    friend struct IdleEvents;
    void idled();
    void resumed();

    WaylandClient& client_;
    Now now_;
    ext_idle_notification_v1* ext_ = nullptr;
    org_kde_kwin_idle_timeout* kde_ = nullptr;
    std::optional<std::chrono::steady_clock::time_point> lastInput_;
};

}  // namespace tesk
