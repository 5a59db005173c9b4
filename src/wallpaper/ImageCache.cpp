#include "wallpaper/ImageCache.h"

#include <QMutexLocker>

namespace tesk {

namespace {

struct Registry {
    QMutex mutex;
    std::vector<ForgettableCache*> caches;
};

// Made before the first cache registers, so it outlives every cache.
Registry& registry() {
    static Registry all;
    return all;
}

}  // namespace

ForgettableCache::ForgettableCache(QString name) : name_(std::move(name)) {
    Registry& all = registry();
    QMutexLocker lock(&all.mutex);
    all.caches.push_back(this);
}

ForgettableCache::~ForgettableCache() {
    Registry& all = registry();
    QMutexLocker lock(&all.mutex);
    std::erase(all.caches, this);
}

void forgetDrawingCaches() {
    Registry& all = registry();
    QMutexLocker lock(&all.mutex);
    for (ForgettableCache* cache : all.caches)
        cache->forget();
}

std::vector<DrawingCacheSize> drawingCacheSizes() {
    Registry& all = registry();
    QMutexLocker lock(&all.mutex);
    std::vector<DrawingCacheSize> sizes;
    for (const ForgettableCache* cache : all.caches)
        sizes.push_back({cache->name(), cache->count(), cache->heldBytes()});
    return sizes;
}

QImage ImageCache::obtain(const QByteArray& key, const std::function<QImage()>& draw) {
    {
        QMutexLocker lock(&mutex_);
        QImage kept = findLocked(key);
        if (!kept.isNull())
            return kept;
    }
    // Drawn unlocked; when another thread drew the same key meanwhile, its image is kept.
    QImage image = draw();
    QMutexLocker lock(&mutex_);
    QImage kept = findLocked(key);
    if (!kept.isNull())
        return kept;
    keepLocked(key, image);
    return image;
}

QImage ImageCache::findLocked(const QByteArray& key) {
    const auto found = index_.constFind(key);
    if (found == index_.constEnd())
        return {};
    entries_.splice(entries_.begin(), entries_, *found);
    return entries_.front().second;
}

void ImageCache::keepLocked(const QByteArray& key, const QImage& image) {
    const qsizetype bytes = image.sizeInBytes();
    if (image.isNull() || bytes > budgetBytes_)
        return;
    entries_.emplace_front(key, image);
    index_.insert(key, entries_.begin());
    heldBytes_ += bytes;
    while (heldBytes_ > budgetBytes_ || static_cast<qsizetype>(entries_.size()) > maxCount_) {
        heldBytes_ -= entries_.back().second.sizeInBytes();
        index_.remove(entries_.back().first);
        entries_.pop_back();
    }
}

void ImageCache::forget() {
    QMutexLocker lock(&mutex_);
    entries_.clear();
    index_.clear();
    heldBytes_ = 0;
}

qsizetype ImageCache::heldBytes() const {
    QMutexLocker lock(&mutex_);
    return heldBytes_;
}

qsizetype ImageCache::count() const {
    QMutexLocker lock(&mutex_);
    return static_cast<qsizetype>(entries_.size());
}

}  // namespace tesk
