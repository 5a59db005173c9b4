#pragma once

#include "seams/WindowPicture.h"

#include <QObject>
#include <QRegion>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

struct wl_surface;
struct zwlr_layer_surface_v1;
struct wp_viewport;
struct wp_fractional_scale_v1;

namespace tesk {

class WaylandClient;
class WaylandShmBuffers;
struct WaylandOutput;

// Where on its output a layer surface lies, and in which layer.
struct LayerPlacement {
    enum class Layer { background, bottom };
    Layer layer = Layer::background;
    // Points from the bottom edge; 0 covers the whole output.
    int height = 0;
    bool translucent = true;
    QString scope;  // tells the compositor's rules what it is
};

// A surface of the compositor's background or bottom layer on one output:
// under every window, on no panel's space, never focused, with an empty
// input region so that every click, drag and scroll reaches what lies
// beneath. Its picture is drawn into shared memory at the output's scale
// (fractional where the compositor tells it) and sent with the damage only.
class WaylandLayerSurface : public QObject, public WindowPicture {
    Q_OBJECT
public:
    WaylandLayerSurface(WaylandClient& client, const WaylandOutput& output,
                        const LayerPlacement& placement, QObject* parent = nullptr);
    ~WaylandLayerSurface() override;

    std::uint32_t outputGlobal() const { return outputGlobal_; }
    // Known once the compositor has configured it.
    bool isConfigured() const { return !size_.isEmpty(); }
    QSize size() const { return size_; }  // in points
    qreal scale() const { return scale120_ / 120.0; }
    QSize pixelSize() const;
    // A new height, for a strip along the bottom edge.
    void setHeight(int points);

    // WindowPicture, in pixels of pixelSize().
    void begin(int width, int height) override;
    int width() const override;
    int height() const override;
    void put(const unsigned char* pixels, int stride, int width, int height, int x, int y) override;
    void show(int x, int y, int width, int height) override;

signals:
    // Its size in points or its scale changed: to be drawn anew.
    void resized();
    // The compositor took it away (its output went).
    void closed();

private:
    friend struct LayerSurfaceEvents;

    void configure(std::uint32_t serial, QSize size);
    void setScale(int scale120);
    void commit();

    WaylandClient& client_;
    std::uint32_t outputGlobal_;
    int outputScale_;
    LayerPlacement placement_;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    wp_viewport* viewport_ = nullptr;
    wp_fractional_scale_v1* fractional_ = nullptr;
    std::unique_ptr<WaylandShmBuffers> buffers_;
    QSize size_;
    int scale120_ = 120;
    QRegion damage_;
    bool commitPosted_ = false;
};

}  // namespace tesk
