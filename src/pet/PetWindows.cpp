#include "pet/PetWindows.h"

#include "platform/Log.h"
#include "platform/X11Desktop.h"
#include "preferences/PreferencesStore.h"
#include "wallpaper/DesktopWindow.h"
#include "wallpaper/DesktopWindows.h"
#include "wallpaper/DisplayIdentity.h"
#include "wallpaper/SpacesManager.h"

#include <QPointer>
#include <QScreen>

namespace tesk {

namespace {

// Paints as the painter it wraps, then tells the pet's windows where.
class GroundWatch final : public WallpaperPainter {
public:
    GroundWatch(std::unique_ptr<WallpaperPainter> painter,
                std::function<void(const QRect&)> repainted)
        : painter_(std::move(painter)), repainted_(std::move(repainted)) {}

    void paint(QPainter& painter, const QRect& dirty, const QSize& size, qreal ratio) override {
        painter_->paint(painter, dirty, size, ratio);
        repainted_(dirty);
    }
    bool isSeeThrough() const override { return painter_->isSeeThrough(); }

private:
    std::unique_ptr<WallpaperPainter> painter_;
    std::function<void(const QRect&)> repainted_;
};

}  // namespace

std::optional<PetBehavior> forcedPetBehavior() {
    const QString wanted = qEnvironmentVariable("TESK_PET_BEHAVIOR");
    if (wanted == QLatin1String("walk"))
        return PetBehavior::walk;
    if (wanted == QLatin1String("sleep"))
        return PetBehavior::sleep;
    return std::nullopt;
}

PetWindows::PetWindows(const PreferencesStore& prefs, const AppState& state,
                       DesktopWindows& wallpaper, SpacesManager& spaces,
                       DisplayIdentities& identities, X11Desktop* x11, ScreenRest* rest,
                       PetWindowsOptions options, QObject* parent)
    : QObject(parent),
      prefs_(prefs),
      wallpaper_(wallpaper),
      spaces_(spaces),
      identities_(identities),
      x11_(x11 && x11->isOpen() ? x11 : nullptr) {
    context_.prefs = &prefs;
    context_.state = &state;
    context_.x11 = x11_;
    context_.rest = rest;
    context_.groundFor = [this](const QScreen& screen) { return groundFor(screen); };
    context_.now = std::move(options.now);
    context_.forced = options.forced;
    connect(&prefs, &PreferencesStore::changed, this, &PetWindows::followPreferences);
}

PetWindows::~PetWindows() {
    views_.clear();
    restack();
}

void PetWindows::setHeld(bool held) {
    held_ = held;
    if (held_)
        logLine(petLog(), QStringLiteral("the pet is not shown: its windows would lie above "
                                         "the others on this Wayland compositor"));
}

void PetWindows::rebuild() {
    if (held_) {
        views_.clear();
        builtScreenIds_.clear();
        return;
    }
    const std::vector<QScreen*> chosen = wallpaper_.screens(prefs_.petDisplaySelection());
    QStringList ids;
    for (QScreen* screen : chosen)
        ids << identities_.screenIdentifier(*screen);
    const bool translucent = x11_ && x11_->backdrop().compositorActive();
    const bool keep = ids == builtScreenIds_ && views_.size() == chosen.size() &&
                      std::all_of(views_.begin(), views_.end(), [&](const auto& view) {
                          return view->isTranslucent() == translucent;
                      });
    if (keep) {
        for (std::size_t i = 0; i < views_.size(); ++i)
            views_[i]->setTargetScreen(*chosen[i]);
    } else {
        views_.clear();
        for (QScreen* screen : chosen) {
            views_.push_back(std::make_unique<PetView>(*screen, translucent, context_));
            views_.back()->followPreferences();
        }
        builtScreenIds_ = ids;
    }
    logDetail(petLog(), QStringLiteral("pet views on %1 display(s)").arg(views_.size()));
    restack();
    repin();
}

std::unique_ptr<WallpaperPainter> PetWindows::watchGround(
    DesktopWindow& window, std::unique_ptr<WallpaperPainter> painter) {
    return std::make_unique<GroundWatch>(
        std::move(painter), [pets = QPointer<PetWindows>(this), &window](const QRect& area) {
            if (pets)
                pets->groundRepainted(window, area);
        });
}

void PetWindows::groundRepainted(const DesktopWindow& window, const QRect& area) {
    for (const auto& view : views_)
        view->groundRepainted(window, area);
}

void PetWindows::followPreferences() {
    bool changed = false;
    for (const auto& view : views_)
        changed = view->followPreferences() || changed;
    if (!changed)
        return;
    restack();
    repin();
}

void PetWindows::restack() {
    if (!x11_)
        return;
    std::vector<unsigned long> ids;
    for (const auto& view : views_) {
        if (view->window())
            ids.push_back(view->window()->winId());
    }
    x11_->stacking().setWindows(StackLayer::pet, std::move(ids));
}

std::optional<std::set<int>> PetWindows::chosenDesktops() const {
    const DesktopSelection& selection = prefs_.petDesktopSelection();
    if (selection.isAll())
        return std::nullopt;
    return selection.desktops;
}

void PetWindows::repin() {
    const auto desktops = chosenDesktops();
    for (const auto& view : views_) {
        PetWindow* window = view->window();
        if (!window)
            continue;
        std::optional<QString> display;
        if (QScreen* screen = view->targetScreen())
            display = identities_.persistentId(*screen);
        spaces_.pin(*window, desktops, display);
    }
}

DesktopWindow* PetWindows::groundFor(const QScreen& screen) const {
    for (const auto& window : wallpaper_.windows()) {
        if (window->targetScreen() == &screen && window->isVisible() && !window->isTranslucent())
            return window.get();
    }
    return nullptr;
}

}  // namespace tesk
