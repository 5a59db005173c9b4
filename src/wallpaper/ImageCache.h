#pragma once

// Pictures that cost more to draw than to keep (rendered icons, blurred
// shadows), shared by every scene of the process so that a new scene, or a
// wallpaper rendered into an image, does not draw them again.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <functional>
#include <list>
#include <utility>
#include <vector>

namespace tesk {

// A cache of drawing work that forgetDrawingCaches() empties.
class ForgettableCache {
public:
    ForgettableCache();
    virtual ~ForgettableCache();
    ForgettableCache(const ForgettableCache&) = delete;
    ForgettableCache& operator=(const ForgettableCache&) = delete;

    virtual void forget() = 0;
};

// Empties every cache of drawn pictures and shaped texts, giving back their
// memory; what is drawn next is drawn from scratch.
void forgetDrawingCaches();

// A thread-safe cache of images by key that drops the least recently used
// ones once the images it holds take more than its budget, or are more than
// `maxCount`.
class ImageCache final : public ForgettableCache {
public:
    explicit ImageCache(qsizetype budgetBytes, qsizetype maxCount = 4096)
        : budgetBytes_(budgetBytes), maxCount_(maxCount) {}

    // The image kept under `key`, or the one `draw` makes, which is kept.
    // The key must name everything that changes the drawn pixels.
    QImage obtain(const QByteArray& key, const std::function<QImage()>& draw);

    qsizetype heldBytes() const;
    qsizetype count() const;
    void forget() override;

private:
    using Entries = std::list<std::pair<QByteArray, QImage>>;
    // Under the lock: the kept image, moved to the front, or a null image.
    QImage findLocked(const QByteArray& key);
    void keepLocked(const QByteArray& key, const QImage& image);

    mutable QMutex mutex_;
    Entries entries_;  // the most recently used first
    QHash<QByteArray, Entries::iterator> index_;
    qsizetype heldBytes_ = 0;
    qsizetype budgetBytes_;
    qsizetype maxCount_;
};

}  // namespace tesk
