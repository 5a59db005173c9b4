#include "app/PictureMode.h"

#include "model/AppState.h"
#include "model/NotificationBus.h"
#include "platform/Log.h"
#include "preferences/PreferencesStore.h"
#include "wallpaper/WallpaperRenderer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace tesk {

namespace {

// Desktops with one picture for every output are told it under this name.
const QString kAllOutputs = QStringLiteral("all");

QString outputOf(const QScreen& screen, std::size_t index) {
    return screen.name().isEmpty() ? QStringLiteral("screen%1").arg(index) : screen.name();
}

QImage opaqueCanvas(const QSize& pixels) {
    QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    return canvas;
}

// `picture` scaled to cover `canvas` whole, centred, the overflow cut off.
void drawCovering(QImage& canvas, const QImage& picture) {
    const QImage scaled =
        picture.scaled(canvas.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    painter.drawImage(
        QPoint((canvas.width() - scaled.width()) / 2, (canvas.height() - scaled.height()) / 2),
        scaled);
}

void drawAt(QImage& canvas, const QImage& image, const QPoint& pixelOrigin) {
    QPainter painter(&canvas);
    painter.drawImage(QRect(pixelOrigin, image.size()), image);
}

}  // namespace

PictureMode::PictureMode(PictureModeParts parts, PictureModeTimings timings, QObject* parent)
    : QObject(parent),
      parts_(std::move(parts)),
      files_(parts_.folder),
      keeper_(*parts_.picture, parts_.defaults,
              [this](const QString& path) { return files_.isOwnFile(path); }),
      timings_(timings) {
    worker_.setMaxThreadCount(1);
    settleTimer_.setSingleShot(true);
    settleTimer_.setInterval(timings.settleMs);
    stateTimer_.setSingleShot(true);
    retryTimer_.setSingleShot(true);
    retryTimer_.setInterval(timings.retryMs);
    connect(&retryTimer_, &QTimer::timeout, this, &PictureMode::refresh);
    connect(&settleTimer_, &QTimer::timeout, this, &PictureMode::refresh);
    connect(&stateTimer_, &QTimer::timeout, this, [this] {
        if (stateChanged_)
            refresh();
    });
}

PictureMode::~PictureMode() {
    finish();
}

void PictureMode::start() {
    connect(&parts_.bus, &NotificationBus::posted, this, &PictureMode::refreshSoon);
    connect(&parts_.state, &AppState::changed, this, &PictureMode::onStateChanged);
    keepUsersThenRefresh();
}

// The user's picture is kept before the first drawing, which may show it.
void PictureMode::keepUsersThenRefresh() {
    busy_ = true;
    worker_.start([this, outputs = outputs()] {
        std::vector<Written> shown;
        for (const QString& output : outputs) {
            shown.push_back({output, {}, parts_.picture->saved(output)});
            if (shown.back().shown)
                files_.shownAlready(output, shown.back().shown->path);
        }
        QMetaObject::invokeMethod(
            this,
            [this, shown = std::move(shown)] {
                if (finished_)
                    return;
                for (const Written& one : shown)
                    keeper_.keepShown(one.output, one.shown);
                busy_ = false;
                refresh();
            },
            Qt::QueuedConnection);
    });
}

QStringList PictureMode::outputs() {
    if (!parts_.picture->perOutput())
        return {kAllOutputs};
    const std::vector<QScreen*> screens = parts_.screens();
    QStringList names;
    for (std::size_t i = 0; i < screens.size(); ++i)
        names << outputOf(*screens[i], i);
    return names;
}

// The day's figures are drawn as soon as a minute has passed since the last
// drawing: the clock's new minute shows within a second, and nothing is drawn
// more often than once a minute.
void PictureMode::onStateChanged() {
    stateChanged_ = true;
    if (stateTimer_.isActive() || finished_)
        return;
    const qint64 sinceDrawn =
        lastDrawn_.isValid() ? lastDrawn_.elapsed() : qint64(timings_.stateIntervalMs);
    stateTimer_.start(
        int(std::max<qint64>(timings_.settleMs, timings_.stateIntervalMs - sinceDrawn)));
}

void PictureMode::refreshSoon() {
    if (!finished_)
        settleTimer_.start();
}

void PictureMode::refresh() {
    if (finished_)
        return;
    if (busy_) {
        again_ = true;
        return;
    }
    busy_ = true;
    stateChanged_ = false;
    lastDrawn_.start();
    worker_.start([this, drawn = draw()] {
        std::vector<Written> written = writeAndRead(drawn);
        QMetaObject::invokeMethod(
            this, [this, written = std::move(written)] { keepAndSet(written); },
            Qt::QueuedConnection);
    });
}

std::vector<PictureMode::Drawn> PictureMode::draw() {
    const std::vector<QScreen*> screens = parts_.screens();
    if (!parts_.picture->perOutput())
        return {{kAllOutputs, drawSpanning(screens)}};
    std::vector<Drawn> drawn;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const QString output = outputOf(*screens[i], i);
        drawn.push_back({output, drawScreen(*screens[i], output)});
    }
    return drawn;
}

QImage PictureMode::drawScreen(QScreen& screen, const QString& output) {
    const QImage wallpaper =
        renderWallpaper(parts_.sources(), screen.geometry().size(), screen.devicePixelRatio());
    QImage canvas = opaqueCanvas(wallpaper.size());
    drawBackdrop(canvas, output, false);
    drawAt(canvas, wallpaper, QPoint());
    return canvas;
}

// One picture spans the whole virtual screen: each chosen screen's wallpaper
// goes where that screen shows its part.
QImage PictureMode::drawSpanning(const std::vector<QScreen*>& screens) {
    QRect virtualArea;
    for (QScreen* screen : QGuiApplication::screens())
        virtualArea |= screen->geometry();
    const QScreen* main = QGuiApplication::primaryScreen();
    const qreal scale = main ? main->devicePixelRatio() : 1.0;
    QImage canvas = opaqueCanvas((QSizeF(virtualArea.size()) * scale).toSize());
    // The displays not chosen show the user's picture, not black.
    drawBackdrop(canvas, kAllOutputs, true);
    for (QScreen* screen : screens) {
        const QRect area = screen->geometry();
        const QImage wallpaper = renderWallpaper(parts_.sources(), area.size(), scale);
        drawAt(canvas, wallpaper,
               ((QPointF(area.topLeft() - virtualArea.topLeft())) * scale).toPoint());
    }
    return canvas;
}

// Where nothing is drawn, the user still sees their own picture.
void PictureMode::drawBackdrop(QImage& canvas, const QString& output, bool always) {
    if (!always && parts_.preferences.backgroundMode() != BackgroundMode::transparent)
        return;
    const QString path = keeper_.keptFor(output).value_or(SavedPicture{}).path;
    backdropPaths_[output] = path;
    if (path != backdropPath_) {
        backdropPath_ = path;
        backdrop_ = path.isEmpty() ? QImage() : QImage(path);
    }
    if (!backdrop_.isNull())
        drawCovering(canvas, backdrop_);
}

// On the worker thread.
std::vector<PictureMode::Written> PictureMode::writeAndRead(const std::vector<Drawn>& drawn) {
    std::vector<Written> written;
    for (const Drawn& one : drawn) {
        const PictureFiles::Written file = files_.write(one.output, one.image);
        if (!file.error.isEmpty())
            logLine(wallpaperLog(), QStringLiteral("the picture of %1 could not be written: %2")
                                        .arg(one.output, file.error));
        if (file.changed || (!file.path.isEmpty() && notTaken_.contains(one.output)))
            written.push_back({one.output, file.path, parts_.picture->saved(one.output)});
    }
    return written;
}

void PictureMode::keepAndSet(const std::vector<Written>& written) {
    if (finished_)
        return;
    std::vector<Written> toSet;
    for (const Written& one : written) {
        if (keeper_.keepShown(one.output, one.shown))
            toSet.push_back(one);
        else
            logLine(wallpaperLog(), QStringLiteral("the desktop's own picture of %1 could not be "
                                                   "read, so Tesk leaves it as it is")
                                        .arg(one.output));
        const auto drawnOver = backdropPaths_.constFind(one.output);
        if (drawnOver != backdropPaths_.constEnd() &&
            *drawnOver != keeper_.keptFor(one.output).value_or(SavedPicture{}).path)
            again_ = true;
    }
    worker_.start([this, toSet = std::move(toSet)] {
        const bool allTaken = setPictures(toSet);
        QMetaObject::invokeMethod(
            this, [this, allTaken] { refreshIsOver(allTaken); }, Qt::QueuedConnection);
    });
}

// On the worker thread. A picture the desktop refused (its settings service
// still starting at login, say) is offered again, told once in the log.
bool PictureMode::setPictures(const std::vector<Written>& toSet) {
    for (const Written& one : toSet) {
        const PictureChange change = parts_.picture->set(one.output, one.path);
        if (change.done()) {
            if (notTaken_.remove(one.output))
                logLine(wallpaperLog(),
                        QStringLiteral("the desktop took the picture of %1 again").arg(one.output));
            continue;
        }
        if (!notTaken_.contains(one.output))
            logLine(wallpaperLog(), QStringLiteral("the desktop picture of %1 was not set: %2; "
                                                   "Tesk tries again in a while")
                                        .arg(one.output, change.message));
        notTaken_.insert(one.output);
    }
    return notTaken_.isEmpty();
}

void PictureMode::refreshIsOver(bool allTaken) {
    busy_ = false;
    if (!allTaken && !finished_)
        retryTimer_.start();
    emit settled();
    if (again_ && !finished_) {
        again_ = false;
        refresh();
    }
}

void PictureMode::finish() {
    if (finished_)
        return;
    finished_ = true;
    settleTimer_.stop();
    stateTimer_.stop();
    retryTimer_.stop();
    worker_.waitForDone();
    giveBackAndClean();
}

// The restores run on the worker, waited for: nothing else is left to do.
void PictureMode::giveBackAndClean() {
    const std::vector<PictureKeeper::Kept> kept = keeper_.keptPictures();
    std::vector<PictureChange> restored;
    worker_.start([this, &kept, &restored] {
        restored = restoreKept(*parts_.picture, kept);
        files_.removeAll();
    });
    worker_.waitForDone();
    keeper_.settle(kept, restored);
}

void giveBackLeftPictures(std::unique_ptr<DesktopPicture> picture, DefaultsStore& defaults,
                          QThreadPool& pool, QObject& context) {
    const std::shared_ptr<DesktopPicture> shared = std::move(picture);
    const auto notOwn = [](const QString&) { return false; };
    std::vector<PictureKeeper::Kept> kept = PictureKeeper(*shared, defaults, notOwn).keptPictures();
    if (kept.empty())
        return;
    pool.start([shared, kept, &defaults, &context, notOwn] {
        std::vector<PictureChange> restored = restoreKept(*shared, kept);
        QMetaObject::invokeMethod(
            &context,
            [shared, kept, restored = std::move(restored), &defaults, notOwn] {
                PictureKeeper(*shared, defaults, notOwn).settle(kept, restored);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace tesk
