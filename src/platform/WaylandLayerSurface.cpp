#include "platform/WaylandLayerSurface.h"

#include "platform/WaylandClient.h"
#include "platform/WaylandProtocols.h"
#include "platform/WaylandShmBuffers.h"

#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace tesk {

struct LayerSurfaceEvents {
    static WaylandLayerSurface& surface(void* data) {
        return *static_cast<WaylandLayerSurface*>(data);
    }
    static void configure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial,
                          std::uint32_t width, std::uint32_t height) {
        surface(data).configure(serial, QSize(int(width), int(height)));
    }
    static void closed(void* data, zwlr_layer_surface_v1*) { emit surface(data).closed(); }
    static void preferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale120) {
        surface(data).setScale(int(scale120));
    }
};

namespace {

const zwlr_layer_surface_v1_listener kLayerListener = {&LayerSurfaceEvents::configure,
                                                       &LayerSurfaceEvents::closed};
const wp_fractional_scale_v1_listener kFractionalListener = {&LayerSurfaceEvents::preferredScale};

std::uint32_t layerOf(LayerPlacement::Layer layer) {
    return layer == LayerPlacement::Layer::bottom ? ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM
                                                  : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND;
}

constexpr std::uint32_t kAllEdges =
    ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;
constexpr std::uint32_t kBottomStrip = ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                       ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                       ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;

}  // namespace

WaylandLayerSurface::WaylandLayerSurface(WaylandClient& client, const WaylandOutput& output,
                                         const LayerPlacement& placement, QObject* parent)
    : QObject(parent),
      client_(client),
      outputGlobal_(output.global),
      outputScale_(output.scale),
      placement_(placement),
      buffers_(std::make_unique<WaylandShmBuffers>(client.shm(), placement.translucent)) {
    surface_ = wl_compositor_create_surface(client.compositor());
    if (client.fractionalScale() && client.viewporter()) {
        viewport_ = wp_viewporter_get_viewport(client.viewporter(), surface_);
        fractional_ =
            wp_fractional_scale_manager_v1_get_fractional_scale(client.fractionalScale(), surface_);
        wp_fractional_scale_v1_add_listener(fractional_, &kFractionalListener, this);
    } else {
        wl_surface_set_buffer_scale(surface_, outputScale_);
    }
    scale120_ = outputScale_ * 120;
    wl_region* nothing = wl_compositor_create_region(client.compositor());
    wl_surface_set_input_region(surface_, nothing);
    wl_region_destroy(nothing);

    layer_ = zwlr_layer_shell_v1_get_layer_surface(client.layerShell(), surface_, output.output,
                                                   layerOf(placement.layer),
                                                   placement.scope.toUtf8().constData());
    zwlr_layer_surface_v1_add_listener(layer_, &kLayerListener, this);
    zwlr_layer_surface_v1_set_anchor(layer_, placement.height > 0 ? kBottomStrip : kAllEdges);
    zwlr_layer_surface_v1_set_size(layer_, 0, std::uint32_t(std::max(0, placement.height)));
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, 0);
    wl_surface_commit(surface_);
    client_.flush();
}

WaylandLayerSurface::~WaylandLayerSurface() {
    buffers_.reset();
    if (fractional_)
        wp_fractional_scale_v1_destroy(fractional_);
    if (viewport_)
        wp_viewport_destroy(viewport_);
    zwlr_layer_surface_v1_destroy(layer_);
    wl_surface_destroy(surface_);
    client_.flush();
}

QSize WaylandLayerSurface::pixelSize() const {
    return QSize(int(std::lround(size_.width() * scale())),
                 int(std::lround(size_.height() * scale())));
}

void WaylandLayerSurface::setHeight(int points) {
    if (points == placement_.height)
        return;
    placement_.height = points;
    zwlr_layer_surface_v1_set_size(layer_, 0, std::uint32_t(std::max(0, points)));
    wl_surface_commit(surface_);
    client_.flush();
}

void WaylandLayerSurface::configure(std::uint32_t serial, QSize size) {
    zwlr_layer_surface_v1_ack_configure(layer_, serial);
    if (size == size_)
        return;
    size_ = size;
    if (viewport_)
        wp_viewport_set_destination(viewport_, size.width(), size.height());
    emit resized();
}

void WaylandLayerSurface::setScale(int scale120) {
    if (scale120 <= 0 || scale120 == scale120_)
        return;
    scale120_ = scale120;
    if (isConfigured())
        emit resized();
}

void WaylandLayerSurface::begin(int width, int height) {
    buffers_->resize(QSize(width, height));
}

int WaylandLayerSurface::width() const {
    return buffers_->size().width();
}

int WaylandLayerSurface::height() const {
    return buffers_->size().height();
}

void WaylandLayerSurface::put(const unsigned char* pixels, int stride, int width, int height, int x,
                              int y) {
    const QRect area = QRect(x, y, width, height) & QRect(QPoint(0, 0), buffers_->size());
    unsigned char* target = buffers_->beginDrawing();
    if (!target || area.isEmpty())
        return;
    const std::size_t length = std::size_t(area.width()) * 4;
    for (int row = area.top(); row <= area.bottom(); ++row) {
        const unsigned char* from =
            pixels + std::size_t(row - y) * std::size_t(stride) + std::size_t(area.x() - x) * 4;
        std::memcpy(
            target + std::size_t(row) * std::size_t(buffers_->stride()) + std::size_t(area.x()) * 4,
            from, length);
    }
}

// Every part shown in one turn of the event loop goes out in one commit.
void WaylandLayerSurface::show(int x, int y, int width, int height) {
    damage_ += QRect(x, y, width, height);
    if (commitPosted_)
        return;
    commitPosted_ = true;
    QMetaObject::invokeMethod(this, &WaylandLayerSurface::commit, Qt::QueuedConnection);
}

void WaylandLayerSurface::commit() {
    commitPosted_ = false;
    const QRegion damage = damage_ & QRect(QPoint(0, 0), buffers_->size());
    damage_ = QRegion();
    wl_buffer* buffer = buffers_->finishDrawing(damage);
    if (!buffer)
        return;
    wl_surface_attach(surface_, buffer, 0, 0);
    for (const QRect& rect : damage)
        wl_surface_damage_buffer(surface_, rect.x(), rect.y(), rect.width(), rect.height());
    wl_surface_commit(surface_);
    client_.flush();
}

}  // namespace tesk
