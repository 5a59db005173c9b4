#pragma once

#include "platform/WaylandLayerSurface.h"
#include "preferences/PreferenceTypes.h"
#include "wallpaper/WallpaperPainter.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

namespace tesk {

class WaylandClient;
struct WaylandOutput;

// The wallpaper on one output of a Wayland compositor: a surface of its
// background layer that repaints only the parts marked dirty.
class LayerDesktopWindow : public QObject, public WallpaperCanvas {
    Q_OBJECT
public:
    LayerDesktopWindow(WaylandClient& client, const WaylandOutput& output,
                       const LayerPlacement& placement, const CanvasPainterFactory& makePainter);
    ~LayerDesktopWindow() override;

    QSize canvasSize() const override { return surface_.size(); }
    void markDirty(const QRegion& region) override;
    void markAllDirty() { markDirty(QRect(QPoint(0, 0), canvasSize())); }

    WaylandLayerSurface& surface() { return surface_; }
    WallpaperPainter& painter() const { return *painter_; }

signals:
    void closed();

private:
    void paintDirty();

    WaylandLayerSurface surface_;
    std::unique_ptr<WallpaperPainter> painter_;
    QRegion dirty_;
    bool paintPosted_ = false;
};

// The outputs of `selection`: every one, or the one with that persistent id;
// the first when none has it.
std::vector<const WaylandOutput*> chosenOutputs(const std::vector<const WaylandOutput*>& outputs,
                                                const DisplaySelection& selection);
// Each output's persistent id, by connector.
QString persistentIdOf(const WaylandOutput& output,
                       const std::vector<const WaylandOutput*>& outputs);

// The wallpaper's surfaces on a Wayland compositor with a layer shell: one
// per chosen output, rebuilt when the outputs or the choice change (a
// surface whose output kept its name, size and scale stays as it is).
class LayerWallpaper : public QObject {
    Q_OBJECT
public:
    LayerWallpaper(WaylandClient& client, CanvasPainterFactory makePainter,
                   QObject* parent = nullptr);
    ~LayerWallpaper() override;

    void rebuild(const DisplaySelection& selection);
    const std::vector<std::unique_ptr<LayerDesktopWindow>>& windows() const { return windows_; }

signals:
    void rebuilt();

private:
    QStringList keysOf(const std::vector<const WaylandOutput*>& outputs) const;

    WaylandClient& client_;
    CanvasPainterFactory makePainter_;
    DisplaySelection selection_;
    std::vector<std::unique_ptr<LayerDesktopWindow>> windows_;
    QStringList builtKeys_;
};

}  // namespace tesk
