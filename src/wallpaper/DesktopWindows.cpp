/*
 * Keeps one DesktopWindow per chosen screen in step with the preferences, the current displays and
 * the compositor. rebuild is the single path through the class. It refreshes the display
 * identities and picks the screens, then reuses, replaces or (when windowless) closes the windows.
 * After every branch it stacks the windows, publishes the dock insets, pins the windows to
 * desktops and emits rebuilt. builtScreenIds_ records which screen identifiers the current windows
 * were made for, and closeWindows clears it, so a rebuild after a close always creates new
 * windows.
 */
#include "wallpaper/DesktopWindows.h"

#include "model/AppState.h"
#include "platform/Log.h"
#include "platform/X11Desktop.h"
#include "preferences/PreferencesStore.h"
#include "wallpaper/DisplayIdentity.h"
#include "wallpaper/SpacesManager.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace tesk {

// Each inset is how far the available area pulls in from the frame on that edge, clamped at zero,
// in the order top, left, bottom, right. A 1920x1080 frame at the origin with available
// (0,32,1920,1048) gives top 32 and zero on the other edges. An available area reaching past the
// frame gives zero, not a negative inset.
EdgeInsets insetsBetween(const QRect& frame, const QRect& available) {
    // Right and bottom edges one past the last pixel, as frames measure.
    const auto right = [](const QRect& r) { return double(r.x()) + r.width(); };
    const auto bottom = [](const QRect& r) { return double(r.y()) + r.height(); };
    return EdgeInsets{
        std::max(0.0, double(available.y()) - frame.y()),
        std::max(0.0, double(available.x()) - frame.x()),
        std::max(0.0, bottom(frame) - bottom(available)),
        std::max(0.0, right(frame) - right(available)),
    };
}

DesktopWindows::DesktopWindows(const PreferencesStore& preferences, AppState& state,
                               SpacesManager& spaces, DisplayIdentities& identities,
                               X11Desktop* x11, WallpaperPainterFactory makePainter,
                               QObject* parent)
    : QObject(parent),
      preferences_(preferences),
      state_(state),
      spaces_(spaces),
      identities_(identities),
      x11_(x11 && x11->isOpen() ? x11 : nullptr),
      makePainter_(std::move(makePainter)) {
    // Only an open X11 desktop is kept in x11_, so this connection exists only then. Being queued,
    // rebuild runs later from the event loop rather than inside the signal's emission.
    if (x11_) {
        // A new surface is needed to become translucent or opaque.
        connect(&x11_->backdrop(), &X11Backdrop::compositorChanged, this, &DesktopWindows::rebuild,
                Qt::QueuedConnection);
    }
}

DesktopWindows::~DesktopWindows() {
    closeWindows();
}

// Falls back in order: every screen for an all-selection, then the first screen whose persistent
// id matches, then the primary screen, and finally every screen, which is empty when Qt reports
// none.
std::vector<QScreen*> chosenScreens(const DisplaySelection& selection,
                                    DisplayIdentities& identities) {
    const QList<QScreen*> all = QGuiApplication::screens();
    if (selection.isAll())
        return {all.begin(), all.end()};
    for (QScreen* screen : all) {
        if (identities.persistentId(*screen) == selection.screenId)
            return {screen};
    }
    if (QScreen* main = QGuiApplication::primaryScreen())
        return {main};
    return {all.begin(), all.end()};
}

std::vector<QScreen*> DesktopWindows::screens(const DisplaySelection& selection) {
    return chosenScreens(selection, identities_);
}

// Identities are read again first, so the ids compared with builtScreenIds_ describe the displays
// as they are now.
void DesktopWindows::rebuild() {
    identities_.refresh();
    const std::vector<QScreen*> chosen = screens(preferences_.displaySelection());
    QStringList ids;
    for (QScreen* screen : chosen)
        ids << identities_.screenIdentifier(*screen);
    const bool translucent = x11_ && x11_->backdrop().compositorActive();

    if (windowless_) {
        closeWindows();
    } else if (canRefresh(ids, translucent)) {
        for (std::size_t i = 0; i < windows_.size(); ++i)
            windows_[i]->setTargetScreen(*chosen[i]);
    } else {
        closeWindows();
        createWindows(chosen, translucent);
        builtScreenIds_ = ids;
    }
    logDetail(wallpaperLog(), QStringLiteral("windows on %1 display(s): %2%3")
                                  .arg(windows_.size())
                                  .arg(ids.join(QStringLiteral(", ")),
                                       translucent ? QStringLiteral(", translucent") : QString()));
    // On the windowless branch windows_ is empty here, so stacking and pinning act on nothing,
    // while the insets still come from the primary screen.
    stackWindows();
    updateInsets();
    repin();
    emit rebuilt();
}

// With no chosen screens and no windows, every test passes, so the rebuild refreshes nothing
// instead of recreating.
bool DesktopWindows::canRefresh(const QStringList& ids, bool translucent) const {
    return ids == builtScreenIds_ && windows_.size() == std::size_t(ids.size()) &&
           std::all_of(windows_.begin(), windows_.end(),
                       [&](const auto& window) { return window->isTranslucent() == translucent; });
}

void DesktopWindows::setWindowless(bool windowless) {
    windowless_ = windowless;
}

void DesktopWindows::closeWindows() {
    for (auto& window : windows_)
        window->hide();
    windows_.clear();
    builtScreenIds_.clear();
}

void DesktopWindows::createWindows(const std::vector<QScreen*>& screens, bool translucent) {
    for (QScreen* screen : screens) {
        DesktopWindow::Options options;
        options.translucent = translucent;
        windows_.push_back(std::make_unique<DesktopWindow>(*screen, options, x11_, makePainter_));
    }
}

void DesktopWindows::stackWindows() {
    if (!x11_)
        return;
    std::vector<unsigned long> ids;
    for (const auto& window : windows_)
        ids.push_back(window->winId());
    x11_->stacking().setWindows(StackLayer::wallpaper, std::move(ids));
}

// Nothing means every desktop; otherwise it is the set chosen in the preferences.
std::optional<std::set<int>> DesktopWindows::chosenDesktops() const {
    const DesktopSelection& selection = preferences_.desktopSelection();
    if (selection.isAll())
        return std::nullopt;
    return selection.desktops;
}

// A window whose screen is gone, or whose screen has no persistent id, is pinned with no display.
void DesktopWindows::repin() {
    const auto desktops = chosenDesktops();
    for (const auto& window : windows_) {
        std::optional<QString> display;
        if (QScreen* screen = window->targetScreen())
            display = identities_.persistentId(*screen);
        spaces_.pin(*window, desktops, display);
    }
}

// When there is no screen at all, the insets already in AppState stay as they were.
void DesktopWindows::updateInsets() {
    const QScreen* screen = primaryDesktopScreen();
    if (!screen)
        return;
    state_.setDockInsets(insetsBetween(screen->geometry(), screen->availableGeometry()));
}

// The first window's screen can be null because its QPointer clears when that screen is removed.
QScreen* DesktopWindows::primaryDesktopScreen() const {
    if (!windows_.empty() && windows_.front()->targetScreen())
        return windows_.front()->targetScreen();
    return QGuiApplication::primaryScreen();
}

}  // namespace tesk
