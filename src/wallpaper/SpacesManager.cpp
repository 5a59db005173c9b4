/*
 * Turns the window manager's desktop info into a snapshot, then shows or hides the pinned windows
 * to match it. pin() records one intent per window, replacing any earlier one, and applies it at
 * once. Every WorkspaceSource::changed re-applies all intents before emitting desktopsChanged().
 */
#include "wallpaper/SpacesManager.h"

#include <algorithm>

namespace tesk {

// A count of 3 with current 1 gives ids 0, 1, 2 and numbers 1, 2, 3, with id 1 current and
// activeByDisplay[""] = 1.
SpacesSnapshot spacesOf(const std::optional<WorkspaceInfo>& info) {
    SpacesSnapshot snapshot;
    if (!info)
        return snapshot;
    for (int desktop = 0; desktop < info->count; ++desktop) {
        const auto id = quint64(desktop);
        snapshot.everySpaceID.push_back(id);
        snapshot.desktops.push_back({id, desktop + 1, QString(), desktop == info->current});
    }
    snapshot.activeByDisplay[QString()] = quint64(info->current);
    return snapshot;
}

// With numbers {2}, the desktop numbered 2 (id 1) is the target. When no desktop has one of the
// numbers, the set is empty, which means every desktop.
std::set<quint64> pinTargets(const SpacesSnapshot& snapshot, const std::set<int>& numbers,
                             const std::optional<QString>& display) {
    std::vector<DesktopSpace> candidates;
    if (display) {
        std::copy_if(snapshot.desktops.begin(), snapshot.desktops.end(),
                     std::back_inserter(candidates),
                     [&](const DesktopSpace& space) { return space.displayID == *display; });
    }
    // No display given, or none of the desktops on it, falls back to all desktops. The display IDs
    // from spacesOf() are empty, so a named display falls back here.
    if (candidates.empty())
        candidates = snapshot.desktops;
    std::set<quint64> targets;
    for (const DesktopSpace& space : candidates) {
        if (numbers.contains(space.index))
            targets.insert(space.id);
    }
    return targets;
}

SpacesManager::SpacesManager(WorkspaceSource& source, QObject* parent)
    : QObject(parent), source_(source) {
    connect(&source_, &WorkspaceSource::changed, this, [this] {
        applyAll();
        emit desktopsChanged();
    });
}

void SpacesManager::pin(QWindow& window, const std::optional<std::set<int>>& desktops,
                        const std::optional<QString>& display) {
    // Drops intents whose window has been destroyed (null QPointer) and any earlier intent for
    // this window.
    std::erase_if(intents_,
                  [&](const Intent& intent) { return !intent.window || intent.window == &window; });
    // No desktops given becomes an empty set, which means every desktop.
    intents_.push_back({&window, desktops.value_or(std::set<int>{}), display});
    apply(intents_.back(), snapshot());
}

void SpacesManager::applyAll() {
    std::erase_if(intents_, [](const Intent& intent) { return !intent.window; });
    const SpacesSnapshot current = snapshot();
    for (const Intent& intent : intents_)
        apply(intent, current);
}

// A window with targets is shown only while the active desktop of its display is among them. An
// unknown display falls back to the first entry of the map. Pinned to {2}: shown when current is
// id 1, hidden when it is 0.
void SpacesManager::apply(const Intent& intent, const SpacesSnapshot& snapshot) {
    const std::set<quint64> targets = pinTargets(snapshot, intent.desktops, intent.display);
    bool show = true;
    if (!targets.empty()) {
        const auto active = snapshot.activeByDisplay.find(intent.display.value_or(QString()));
        const quint64 current = active != snapshot.activeByDisplay.end()
                                    ? active->second
                                    : snapshot.activeByDisplay.begin()->second;
        show = targets.contains(current);
    }
    // setVisible() is called only when the state differs.
    if (intent.window->isVisible() != show)
        intent.window->setVisible(show);
}

}  // namespace tesk
