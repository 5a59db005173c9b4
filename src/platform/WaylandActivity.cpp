#include "platform/WaylandActivity.h"

#include "platform/Log.h"
#include "platform/WaylandClient.h"
#include "platform/WaylandProtocols.h"

namespace tesk {

namespace {

constexpr std::uint32_t kIdleAfterMs = 1000;

}  // namespace

struct ToplevelEvents {
    static WaylandFrontmostApp& source(void* data) {
        return *static_cast<WaylandFrontmostApp*>(data);
    }
    static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                         zwlr_foreign_toplevel_handle_v1* handle);
    static void finished(void*, zwlr_foreign_toplevel_manager_v1*) {}

    static void title(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* text) {
        source(data).toplevels_[handle].title = QString::fromUtf8(text);
    }
    static void appId(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* text) {
        source(data).toplevels_[handle].appId = QString::fromUtf8(text);
    }
    static void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void state(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_array* states) {
        bool activated = false;
        const auto* items = static_cast<const std::uint32_t*>(states->data);
        for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i)
            activated = activated || items[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
        source(data).toplevels_[handle].activated = activated;
    }
    static void done(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        source(data).toplevelDone(handle);
    }
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        source(data).toplevelClosed(handle);
    }
    static void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}
};

namespace {

const zwlr_foreign_toplevel_handle_v1_listener kToplevelListener = {
    &ToplevelEvents::title,       &ToplevelEvents::appId,  &ToplevelEvents::outputEnter,
    &ToplevelEvents::outputLeave, &ToplevelEvents::state,  &ToplevelEvents::done,
    &ToplevelEvents::closed,      &ToplevelEvents::parent,
};

const zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {&ToplevelEvents::toplevel,
                                                                    &ToplevelEvents::finished};

}  // namespace

void ToplevelEvents::toplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                              zwlr_foreign_toplevel_handle_v1* handle) {
    source(data).toplevels_[handle] = {};
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kToplevelListener, data);
}

WaylandFrontmostApp::WaylandFrontmostApp(WaylandClient& client, DesktopEntryIndex index)
    : client_(client), index_(std::move(index)) {
    zwlr_foreign_toplevel_manager_v1* manager = client_.toplevelManager();
    available_ = manager != nullptr;
    if (!available_) {
        logLine(platformLog(), QStringLiteral("application in front unavailable (the Wayland "
                                              "compositor does not list its windows)"));
        return;
    }
    zwlr_foreign_toplevel_manager_v1_add_listener(manager, &kManagerListener, this);
    client_.roundtrip();
}

WaylandFrontmostApp::~WaylandFrontmostApp() {
    for (auto& [handle, toplevel] : toplevels_)
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
    if (available_)
        zwlr_foreign_toplevel_manager_v1_stop(client_.toplevelManager());
    client_.flush();
}

void WaylandFrontmostApp::setActivationCallback(ActivationCallback callback) {
    onActivation_ = std::move(callback);
}

void WaylandFrontmostApp::toplevelDone(zwlr_foreign_toplevel_handle_v1* handle) {
    Toplevel& toplevel = toplevels_[handle];
    const bool becameActive = toplevel.activated && !toplevel.wasActivated;
    toplevel.wasActivated = toplevel.activated;
    if (toplevel.activated)
        active_ = handle;
    else if (active_ == handle)
        active_ = nullptr;
    if (!becameActive || !onActivation_)
        return;
    if (const auto app = identify(toplevel))
        onActivation_(app->bundleID);
}

void WaylandFrontmostApp::toplevelClosed(zwlr_foreign_toplevel_handle_v1* handle) {
    if (active_ == handle)
        active_ = nullptr;
    toplevels_.erase(handle);
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
}

std::optional<FrontmostApp> WaylandFrontmostApp::identify(const Toplevel& toplevel) {
    WindowIdentity identity;
    identity.gtkApplicationId = toplevel.appId;
    identity.wmClass = toplevel.appId;
    return index_.identify(identity);
}

std::optional<FrontmostApp> WaylandFrontmostApp::frontmost() {
    const auto found = toplevels_.find(active_);
    if (found == toplevels_.end())
        return std::nullopt;
    return identify(found->second);
}

struct IdleEvents {
    static WaylandIdleSource& source(void* data) { return *static_cast<WaylandIdleSource*>(data); }
    static void idled(void* data, ext_idle_notification_v1*) { source(data).idled(); }
    static void resumed(void* data, ext_idle_notification_v1*) { source(data).resumed(); }
    static void kdeIdle(void* data, org_kde_kwin_idle_timeout*) { source(data).idled(); }
    static void kdeResumed(void* data, org_kde_kwin_idle_timeout*) { source(data).resumed(); }
};

namespace {

const ext_idle_notification_v1_listener kExtListener = {&IdleEvents::idled, &IdleEvents::resumed};
const org_kde_kwin_idle_timeout_listener kKdeListener = {&IdleEvents::kdeIdle,
                                                         &IdleEvents::kdeResumed};

}  // namespace

WaylandIdleSource::WaylandIdleSource(WaylandClient& client, Now now)
    : client_(client), now_(std::move(now)) {
    if (!client_.seat()) {
        logLine(platformLog(), QStringLiteral("idle time unavailable (no Wayland seat)"));
        return;
    }
    if (client_.idleNotifier()) {
        ext_ = ext_idle_notifier_v1_get_idle_notification(client_.idleNotifier(), kIdleAfterMs,
                                                          client_.seat());
        ext_idle_notification_v1_add_listener(ext_, &kExtListener, this);
    } else if (client_.kdeIdle()) {
        kde_ = org_kde_kwin_idle_get_idle_timeout(client_.kdeIdle(), client_.seat(), kIdleAfterMs);
        org_kde_kwin_idle_timeout_add_listener(kde_, &kKdeListener, this);
    } else {
        logLine(platformLog(), QStringLiteral("idle time unavailable (the Wayland compositor "
                                              "tells no idleness); time away counts as active"));
    }
    client_.flush();
}

WaylandIdleSource::~WaylandIdleSource() {
    if (ext_)
        ext_idle_notification_v1_destroy(ext_);
    if (kde_)
        org_kde_kwin_idle_timeout_release(kde_);
    client_.flush();
}

void WaylandIdleSource::idled() {
    lastInput_ = now_() - std::chrono::milliseconds(kIdleAfterMs);
}

void WaylandIdleSource::resumed() {
    lastInput_.reset();
}

double WaylandIdleSource::secondsSinceLastInput() {
    if (!lastInput_)
        return 0;
    return std::chrono::duration<double>(now_() - *lastInput_).count();
}

}  // namespace tesk
