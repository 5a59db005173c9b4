#include "platform/WaylandClient.h"
#include "platform/WaylandProtocols.h"

#include "platform/Log.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tesk {

QSize WaylandOutput::logicalSize() const {
    if (!logical.isEmpty())
        return logical.size();
    return modePixels / std::max(1, scale);
}

namespace {

void dropOutput(WaylandOutput& output) {
    if (output.xdgOutput)
        zxdg_output_v1_destroy(output.xdgOutput);
    if (wl_output_get_version(output.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output.output);
    else
        wl_output_destroy(output.output);
}

template <typename T>
T* bindGlobal(wl_registry* registry, std::uint32_t name, const wl_interface& interface,
              std::uint32_t offered, std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

}  // namespace

// The listeners' entry points, which reach the client's private parts.
struct WaylandClientEvents {
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        auto* client = static_cast<WaylandClient*>(data);
        const auto is = [interface](const wl_interface& known) {
            return std::strcmp(interface, known.name) == 0;
        };
        if (is(wl_compositor_interface))
            client->compositor_ =
                bindGlobal<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
        else if (is(wl_shm_interface))
            client->shm_ = bindGlobal<wl_shm>(registry, name, wl_shm_interface, version, 1);
        else if (is(wl_seat_interface) && !client->seat_)
            client->seat_ = bindGlobal<wl_seat>(registry, name, wl_seat_interface, version, 5);
        else if (is(wl_output_interface))
            client->addOutput(name, version);
        else if (is(zxdg_output_manager_v1_interface))
            client->xdgOutputs_ = bindGlobal<zxdg_output_manager_v1>(
                registry, name, zxdg_output_manager_v1_interface, version, 3);
        else if (is(zwlr_layer_shell_v1_interface))
            client->layerShell_ = bindGlobal<zwlr_layer_shell_v1>(
                registry, name, zwlr_layer_shell_v1_interface, version, 4);
        else if (is(wp_viewporter_interface))
            client->viewporter_ =
                bindGlobal<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1);
        else if (is(wp_fractional_scale_manager_v1_interface))
            client->fractionalScale_ = bindGlobal<wp_fractional_scale_manager_v1>(
                registry, name, wp_fractional_scale_manager_v1_interface, version, 1);
        else if (is(ext_idle_notifier_v1_interface))
            client->idleNotifier_ = bindGlobal<ext_idle_notifier_v1>(
                registry, name, ext_idle_notifier_v1_interface, version, 1);
        else if (is(org_kde_kwin_idle_interface))
            client->kdeIdle_ = bindGlobal<org_kde_kwin_idle>(
                registry, name, org_kde_kwin_idle_interface, version, 1);
        else if (is(zwlr_foreign_toplevel_manager_v1_interface))
            client->toplevelManager_ = bindGlobal<zwlr_foreign_toplevel_manager_v1>(
                registry, name, zwlr_foreign_toplevel_manager_v1_interface, version, 3);
    }

    static void globalRemove(void* data, wl_registry*, std::uint32_t name) {
        static_cast<WaylandClient*>(data)->removeGlobal(name);
    }

    static WaylandClient& client(void* data) { return *static_cast<WaylandClient*>(data); }
    // The output whose proxy `Member` is `proxy`.
    template <auto Member, typename Proxy>
    static WaylandOutput* outputBy(void* data, Proxy* proxy) {
        for (auto& output : client(data).outputs_)
            if ((*output).*Member == proxy)
                return output.get();
        return nullptr;
    }
    static WaylandOutput* output(void* data, wl_output* wlOutput) {
        return outputBy<&WaylandOutput::output>(data, wlOutput);
    }
    static WaylandOutput* output(void* data, zxdg_output_v1* xdgOutput) {
        return outputBy<&WaylandOutput::xdgOutput>(data, xdgOutput);
    }

    static void geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                         std::int32_t, const char*, const char*, std::int32_t) {}
    static void mode(void* data, wl_output* wlOutput, std::uint32_t flags, std::int32_t width,
                     std::int32_t height, std::int32_t) {
        if (WaylandOutput* found = output(data, wlOutput);
            found && (flags & WL_OUTPUT_MODE_CURRENT))
            found->modePixels = QSize(width, height);
    }
    static void scale(void* data, wl_output* wlOutput, std::int32_t factor) {
        if (WaylandOutput* found = output(data, wlOutput))
            found->scale = std::max(1, factor);
    }
    static void name(void* data, wl_output* wlOutput, const char* text) {
        if (WaylandOutput* found = output(data, wlOutput))
            found->name = QString::fromUtf8(text);
    }
    static void description(void* data, wl_output* wlOutput, const char* text) {
        if (WaylandOutput* found = output(data, wlOutput))
            found->description = QString::fromUtf8(text);
    }
    static void done(void* data, wl_output* wlOutput) {
        if (WaylandOutput* found = output(data, wlOutput))
            client(data).outputDone(*found);
    }

    static void logicalPosition(void* data, zxdg_output_v1* xdgOutput, std::int32_t x,
                                std::int32_t y) {
        if (WaylandOutput* found = output(data, xdgOutput))
            found->logical.moveTopLeft(QPoint(x, y));
    }
    static void logicalSize(void* data, zxdg_output_v1* xdgOutput, std::int32_t width,
                            std::int32_t height) {
        if (WaylandOutput* found = output(data, xdgOutput))
            found->logical.setSize(QSize(width, height));
    }
    // Before version 3 of xdg-output its own done ends a description.
    static void xdgDone(void* data, zxdg_output_v1* xdgOutput) {
        if (WaylandOutput* found = output(data, xdgOutput);
            found && zxdg_output_v1_get_version(xdgOutput) < 3)
            client(data).outputDone(*found);
    }
    static void xdgName(void* data, zxdg_output_v1* xdgOutput, const char* text) {
        if (WaylandOutput* found = output(data, xdgOutput))
            found->name = QString::fromUtf8(text);
    }
    static void xdgDescription(void* data, zxdg_output_v1* xdgOutput, const char* text) {
        if (WaylandOutput* found = output(data, xdgOutput))
            found->description = QString::fromUtf8(text);
    }
};

namespace {

const wl_registry_listener kRegistryListener = {&WaylandClientEvents::global,
                                                &WaylandClientEvents::globalRemove};

const wl_output_listener kOutputListener = {
    &WaylandClientEvents::geometry, &WaylandClientEvents::mode, &WaylandClientEvents::done,
    &WaylandClientEvents::scale,    &WaylandClientEvents::name, &WaylandClientEvents::description,
};

const zxdg_output_v1_listener kXdgOutputListener = {
    &WaylandClientEvents::logicalPosition, &WaylandClientEvents::logicalSize,
    &WaylandClientEvents::xdgDone,         &WaylandClientEvents::xdgName,
    &WaylandClientEvents::xdgDescription,
};

}  // namespace

WaylandClient::WaylandClient(const QString& display, QObject* parent) : QObject(parent) {
    display_ = wl_display_connect(display.isEmpty() ? nullptr : display.toLocal8Bit().constData());
    if (!display_) {
        logLine(platformLog(),
                QStringLiteral("cannot connect to the Wayland compositor%1")
                    .arg(display.isEmpty() ? QString() : QStringLiteral(" at ") + display));
        return;
    }
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // The globals, then what the outputs say of themselves.
    wl_display_roundtrip(display_);
    for (auto& output : outputs_)
        describeOutput(*output);
    wl_display_roundtrip(display_);
    notifier_ = new QSocketNotifier(wl_display_get_fd(display_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &WaylandClient::readEvents);
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        // Requests made during a turn of the loop leave before it sleeps.
        beforeWaiting_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                 &WaylandClient::dispatchPending);
    }
}

WaylandClient::~WaylandClient() {
    if (!display_)
        return;
    disconnect(beforeWaiting_);
    for (auto& output : outputs_)
        dropOutput(*output);
    wl_display_disconnect(display_);
}

std::vector<const WaylandOutput*> WaylandClient::outputs() const {
    std::vector<const WaylandOutput*> described;
    for (const auto& output : outputs_)
        if (output->described)
            described.push_back(output.get());
    return described;
}

const WaylandOutput* WaylandClient::outputByGlobal(std::uint32_t global) const {
    for (const auto& output : outputs_)
        if (output->global == global)
            return output.get();
    return nullptr;
}

void WaylandClient::flush() {
    if (display_)
        wl_display_flush(display_);
}

bool WaylandClient::roundtrip() {
    if (!display_)
        return false;
    if (wl_display_roundtrip(display_) < 0) {
        lose();
        return false;
    }
    return true;
}

void WaylandClient::readEvents() {
    if (!display_)
        return;
    while (wl_display_prepare_read(display_) != 0)
        wl_display_dispatch_pending(display_);
    if (wl_display_read_events(display_) < 0) {
        lose();
        return;
    }
    dispatchPending();
}

void WaylandClient::dispatchPending() {
    if (!display_)
        return;
    if (wl_display_dispatch_pending(display_) < 0 || wl_display_flush(display_) < 0) {
        if (errno != EAGAIN)
            lose();
    }
}

void WaylandClient::lose() {
    if (!notifier_ || !notifier_->isEnabled())
        return;
    notifier_->setEnabled(false);
    logLine(platformLog(),
            QStringLiteral("the Wayland compositor closed the connection (%1)")
                .arg(QString::fromLocal8Bit(std::strerror(wl_display_get_error(display_)))));
    emit disconnected();
}

void WaylandClient::addOutput(std::uint32_t global, std::uint32_t version) {
    auto output = std::make_unique<WaylandOutput>();
    output->global = global;
    output->output = static_cast<wl_output*>(
        wl_registry_bind(registry_, global, &wl_output_interface, std::min(version, 4u)));
    wl_output_add_listener(output->output, &kOutputListener, this);
    outputs_.push_back(std::move(output));
    if (xdgOutputs_)
        describeOutput(*outputs_.back());
}

void WaylandClient::describeOutput(WaylandOutput& output) {
    if (!xdgOutputs_ || output.xdgOutput)
        return;
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputs_, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, this);
}

void WaylandClient::outputDone(WaylandOutput& output) {
    output.described = true;
    announceOutputs();
}

// Once for all the changes read together, after they have been read.
void WaylandClient::announceOutputs() {
    if (outputsAnnounced_)
        return;
    outputsAnnounced_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            outputsAnnounced_ = false;
            emit outputsChanged();
        },
        Qt::QueuedConnection);
}

void WaylandClient::removeGlobal(std::uint32_t global) {
    const auto found = std::find_if(outputs_.begin(), outputs_.end(), [global](const auto& output) {
        return output->global == global;
    });
    if (found == outputs_.end())
        return;
    dropOutput(**found);
    outputs_.erase(found);
    announceOutputs();
}

}  // namespace tesk
