#include "wallpaper/LayerWallpaper.h"

#include "platform/Log.h"
#include "platform/WaylandClient.h"
#include "wallpaper/DisplayIdentity.h"
#include "wallpaper/PictureBands.h"

#include <QCoreApplication>
#include <QPainter>

namespace tesk {

LayerDesktopWindow::LayerDesktopWindow(WaylandClient& client, const WaylandOutput& output,
                                       const LayerPlacement& placement,
                                       const CanvasPainterFactory& makePainter)
    : surface_(client, output, placement) {
    painter_ = makePainter(*this);
    connect(&surface_, &WaylandLayerSurface::resized, this, &LayerDesktopWindow::markAllDirty);
    connect(&surface_, &WaylandLayerSurface::closed, this, &LayerDesktopWindow::closed);
}

LayerDesktopWindow::~LayerDesktopWindow() = default;

// Painted in the turn of the event loop that marked it, after the changes
// of that turn.
void LayerDesktopWindow::markDirty(const QRegion& region) {
    dirty_ += region & QRect(QPoint(0, 0), canvasSize());
    if (dirty_.isEmpty() || paintPosted_)
        return;
    paintPosted_ = true;
    QMetaObject::invokeMethod(this, &LayerDesktopWindow::paintDirty, Qt::QueuedConnection);
}

void LayerDesktopWindow::paintDirty() {
    paintPosted_ = false;
    if (!surface_.isConfigured() || dirty_.isEmpty())
        return;
    const QRegion region = dirty_;
    dirty_ = QRegion();
    const QSize points = canvasSize();
    const qreal ratio = surface_.scale();
    const PictureBands bands{surface_, points, surface_.pixelSize(), ratio, true};
    bands.draw(region, [this, points, ratio](QPainter& painter, const QRect& area) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter_->paint(painter, area, points, ratio);
    });
}

namespace {

std::vector<WaylandDisplay> displaysOf(const std::vector<const WaylandOutput*>& outputs) {
    std::vector<WaylandDisplay> displays;
    for (const WaylandOutput* output : outputs)
        displays.push_back({output->name, output->description});
    return displays;
}

}  // namespace

QString persistentIdOf(const WaylandOutput& output,
                       const std::vector<const WaylandOutput*>& outputs) {
    const auto ids = persistentWaylandIds(displaysOf(outputs));
    const auto found = ids.find(output.name);
    return found == ids.end() ? output.name : found->second;
}

std::vector<const WaylandOutput*> chosenOutputs(const std::vector<const WaylandOutput*>& outputs,
                                                const DisplaySelection& selection) {
    if (selection.isAll() || outputs.empty())
        return outputs;
    const auto ids = persistentWaylandIds(displaysOf(outputs));
    for (const WaylandOutput* output : outputs) {
        const auto found = ids.find(output->name);
        if (found != ids.end() && found->second == *selection.screenId)
            return {output};
    }
    return {outputs.front()};
}

LayerWallpaper::LayerWallpaper(WaylandClient& client, CanvasPainterFactory makePainter,
                               QObject* parent)
    : QObject(parent), client_(client), makePainter_(std::move(makePainter)) {
    connect(&client_, &WaylandClient::outputsChanged, this, [this] { rebuild(selection_); });
}

LayerWallpaper::~LayerWallpaper() = default;

QStringList LayerWallpaper::keysOf(const std::vector<const WaylandOutput*>& outputs) const {
    QStringList keys;
    for (const WaylandOutput* output : outputs) {
        const QSize size = output->logicalSize();
        keys << QStringLiteral("%1/%2/%3x%4@%5")
                    .arg(output->global)
                    .arg(output->name)
                    .arg(size.width())
                    .arg(size.height())
                    .arg(output->scale);
    }
    return keys;
}

void LayerWallpaper::rebuild(const DisplaySelection& selection) {
    selection_ = selection;
    const std::vector<const WaylandOutput*> chosen = chosenOutputs(client_.outputs(), selection);
    const QStringList keys = keysOf(chosen);
    if (keys == builtKeys_ && windows_.size() == chosen.size()) {
        emit rebuilt();
        return;
    }
    windows_.clear();
    builtKeys_ = keys;
    QStringList names;
    for (const WaylandOutput* output : chosen) {
        LayerPlacement placement;
        placement.scope = QStringLiteral("tesk-wallpaper");
        auto window =
            std::make_unique<LayerDesktopWindow>(client_, *output, placement, makePainter_);
        connect(
            window.get(), &LayerDesktopWindow::closed, this,
            [this] {
                builtKeys_.clear();
                rebuild(selection_);
            },
            Qt::QueuedConnection);
        windows_.push_back(std::move(window));
        names << output->name;
    }
    logDetail(wallpaperLog(), QStringLiteral("layer-shell surfaces on %1 output(s): %2")
                                  .arg(windows_.size())
                                  .arg(names.join(QStringLiteral(", "))));
    emit rebuilt();
}

}  // namespace tesk
