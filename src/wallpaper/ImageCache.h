#pragma once

// Pictures that cost more to draw than to keep (rendered icons, blurred
// shadows), shared by every scene of the process so that a new scene, or a
// wallpaper rendered into an image, does not draw them again.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>
#include <functional>
#include <list>
#include <utility>
#include <vector>

namespace tesk {

// A cache of drawing work that forgetDrawingCaches() empties; its name and
// size show in drawingCacheSizes().
class ForgettableCache {
public:
    explicit ForgettableCache(QString name);
    virtual ~ForgettableCache();
    ForgettableCache(const ForgettableCache&) = delete;
    ForgettableCache& operator=(const ForgettableCache&) = delete;

    const QString& name() const { return name_; }
    virtual qsizetype count() const = 0;
    // What the kept entries take, where the cache can tell; else 0.
    virtual qsizetype heldBytes() const { return 0; }
    virtual void forget() = 0;

private:
    QString name_;
};

// Empties every cache of drawn pictures and shaped texts, giving back their
// memory; what is drawn next is drawn from scratch.
void forgetDrawingCaches();

struct DrawingCacheSize {
    QString name;
    qsizetype count = 0;
    qsizetype bytes = 0;
};
// Every such cache of the process with what it holds now, in the order they
// were made.
std::vector<DrawingCacheSize> drawingCacheSizes();

// A thread-safe cache of images by key that drops the least recently used
// ones once the images it holds take more than its budget, or are more than
// `maxCount`.
class ImageCache final : public ForgettableCache {
public:
    ImageCache(QString name, qsizetype budgetBytes, qsizetype maxCount = 4096)
        : ForgettableCache(std::move(name)), budgetBytes_(budgetBytes), maxCount_(maxCount) {}

    // The image kept under `key`, or the one `draw` makes, which is kept.
    // The key must name everything that changes the drawn pixels.
    QImage obtain(const QByteArray& key, const std::function<QImage()>& draw);

    qsizetype heldBytes() const override;
    qsizetype count() const override;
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
