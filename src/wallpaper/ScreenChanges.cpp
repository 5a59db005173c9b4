/*
 * Funnels additions, removals and primary-screen changes, plus each screen's geometry,
 * available-area and DPI changes, into a single-shot timer with zero interval. Every source
 * restarts the timer, so a burst within one event-loop turn ends in a single changed().
 */
#include "wallpaper/ScreenChanges.h"

#include <QGuiApplication>
#include <QScreen>

namespace tesk {

ScreenChanges::ScreenChanges(QObject* parent) : QObject(parent) {
    settle_.setSingleShot(true);
    settle_.setInterval(0);
    connect(&settle_, &QTimer::timeout, this, &ScreenChanges::changed);
    auto* app = qGuiApp;
    // Without a QGuiApplication nothing is connected and changed() is never emitted.
    if (!app)
        return;
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        // A new screen is watched before the timer restarts, so its own later changes are noticed
        // too.
        watch(screen);
        settle_.start();
    });
    connect(app, &QGuiApplication::screenRemoved, &settle_, qOverload<>(&QTimer::start));
    connect(app, &QGuiApplication::primaryScreenChanged, &settle_, qOverload<>(&QTimer::start));
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
}

void ScreenChanges::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, &settle_, qOverload<>(&QTimer::start));
    connect(screen, &QScreen::availableGeometryChanged, &settle_, qOverload<>(&QTimer::start));
    connect(screen, &QScreen::logicalDotsPerInchChanged, &settle_, qOverload<>(&QTimer::start));
}

}  // namespace tesk
