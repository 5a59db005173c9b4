/*
 * Keeps the frame shown and a pool of spare sprite buffers under one mutex. Replacing the shown
 * sprite moves the old one into the pool, and takeSpare hands pooled buffers back to be drawn into
 * again.
 */
#include "pet/PetPresenter.h"

namespace tesk {

void PetPresenter::withShown(const std::function<void(ShownFrame&)>& use) {
    const std::lock_guard guard(mutex_);
    use(shown_);
}

PetSprite PetPresenter::shownSprite() const {
    const std::lock_guard guard(mutex_);
    return shown_.sprite;
}

QRect PetPresenter::shownPet() const {
    const std::lock_guard guard(mutex_);
    return shown_.pet;
}

void PetPresenter::replaceShown(PetSprite&& sprite) {
    const std::lock_guard guard(mutex_);
    replaceShownLocked(std::move(sprite));
}

PetSprite PetPresenter::takeSpare() {
    const std::lock_guard guard(mutex_);
    if (spares_.empty())
        return {};
    // The most recently kept buffer is handed out first.
    PetSprite spare = std::move(spares_.back());
    spares_.pop_back();
    return spare;
}

void PetPresenter::forget() {
    const std::lock_guard guard(mutex_);
    // The subclass hook runs under the same lock, before the spares and the shown frame are
    // dropped.
    forgetLocked();
    spares_.clear();
    shown_ = ShownFrame();
}

void PetPresenter::keepSpareLocked(PetSprite&& sprite) {
    // Null images are not kept, and at most kSpares (16) are. Any buffer beyond that is released.
    if (!sprite.image.isNull() && spares_.size() < kSpares)
        spares_.push_back(std::move(sprite));
}

void PetPresenter::replaceShownLocked(PetSprite&& sprite) {
    keepSpareLocked(std::move(shown_.sprite));
    shown_.sprite = std::move(sprite);
}

}  // namespace tesk
