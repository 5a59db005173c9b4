#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_output;
struct zxdg_output_v1;
struct zxdg_output_manager_v1;
struct zwlr_layer_shell_v1;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct ext_idle_notifier_v1;
struct org_kde_kwin_idle;
struct zwlr_foreign_toplevel_manager_v1;

class QSocketNotifier;

namespace tesk {

// One display of the compositor, as it describes it.
struct WaylandOutput {
    std::uint32_t global = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    QString name;         // the connector ("DP-1", "HEADLESS-1")
    QString description;  // maker, model and connector, as the compositor words it
    QRect logical;        // in the compositor's space of points
    QSize modePixels;     // the current mode
    int scale = 1;        // the integer scale the compositor asks for
    bool described = false;

    // Where the compositor gives no logical size: the mode over the scale.
    QSize logicalSize() const;
};

// A connection of Tesk's own to the Wayland compositor, beside the toolkit's,
// holding the globals the backend uses. Its events are read on the main
// thread when the socket has some, so nothing here polls.
class WaylandClient : public QObject {
    Q_OBJECT
public:
    // `display`: a socket name in $XDG_RUNTIME_DIR or an absolute path;
    // empty for $WAYLAND_DISPLAY.
    explicit WaylandClient(const QString& display = {}, QObject* parent = nullptr);
    ~WaylandClient() override;

    bool isConnected() const { return display_ != nullptr; }

    wl_display* display() const { return display_; }
    wl_compositor* compositor() const { return compositor_; }
    wl_shm* shm() const { return shm_; }
    wl_seat* seat() const { return seat_; }
    zwlr_layer_shell_v1* layerShell() const { return layerShell_; }
    wp_viewporter* viewporter() const { return viewporter_; }
    wp_fractional_scale_manager_v1* fractionalScale() const { return fractionalScale_; }
    ext_idle_notifier_v1* idleNotifier() const { return idleNotifier_; }
    org_kde_kwin_idle* kdeIdle() const { return kdeIdle_; }
    zwlr_foreign_toplevel_manager_v1* toplevelManager() const { return toplevelManager_; }

    // Background and bottom layers, the shared memory to draw into.
    bool offersLayerShell() const { return compositor_ && shm_ && layerShell_; }

    // The displays described so far, in the order they appeared.
    std::vector<const WaylandOutput*> outputs() const;
    const WaylandOutput* outputByGlobal(std::uint32_t global) const;

    // Sends what was asked; done before the event loop waits anyway.
    void flush();
    // Waits for the compositor to answer everything asked so far.
    bool roundtrip();

signals:
    // A display came, went, or changed its place, size, scale or name.
    void outputsChanged();
    // The compositor went away; nothing here works any more.
    void disconnected();

private:
    friend struct WaylandClientEvents;

    void readEvents();
    void dispatchPending();
    void lose();
    void addOutput(std::uint32_t global, std::uint32_t version);
    void describeOutput(WaylandOutput& output);
    void removeGlobal(std::uint32_t global);
    void outputDone(WaylandOutput& output);
    void announceOutputs();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    zxdg_output_manager_v1* xdgOutputs_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    wp_fractional_scale_manager_v1* fractionalScale_ = nullptr;
    ext_idle_notifier_v1* idleNotifier_ = nullptr;
    org_kde_kwin_idle* kdeIdle_ = nullptr;
    zwlr_foreign_toplevel_manager_v1* toplevelManager_ = nullptr;
    std::vector<std::unique_ptr<WaylandOutput>> outputs_;
    bool outputsAnnounced_ = false;
    QSocketNotifier* notifier_ = nullptr;
    QMetaObject::Connection beforeWaiting_;
};

}  // namespace tesk
