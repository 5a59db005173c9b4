#pragma once

#include <QRegion>
#include <QSize>
#include <memory>
#include <vector>

struct wl_shm;
struct wl_buffer;

namespace tesk {

// The pictures of one surface in shared memory, as many as the compositor
// holds plus the one being drawn (two, mostly). Each knows where it lags
// behind the newest picture and catches up from it before it is drawn on,
// so that a change costs a copy of what changed, not of the whole picture.
class WaylandShmBuffers {
public:
    WaylandShmBuffers(wl_shm* shm, bool translucent);
    ~WaylandShmBuffers();
    WaylandShmBuffers(const WaylandShmBuffers&) = delete;
    WaylandShmBuffers& operator=(const WaylandShmBuffers&) = delete;

    // Pictures of another size are dropped; the next one starts blank.
    void resize(QSize pixels);
    QSize size() const { return size_; }

    // The picture to draw on, up to date with the newest one; null when
    // shared memory cannot be had.
    unsigned char* beginDrawing();
    int stride() const { return size_.width() * 4; }
    // The picture drawn on becomes the newest, and is held by the compositor
    // until it gives it back; `changed` is where it differs from the last.
    wl_buffer* finishDrawing(const QRegion& changed);

    std::size_t count() const { return buffers_.size(); }

private:
    struct Buffer;

    Buffer* freeBuffer();
    std::unique_ptr<Buffer> makeBuffer();
    void catchUp(Buffer& buffer);

    wl_shm* shm_;
    bool translucent_;
    QSize size_;
    std::vector<std::unique_ptr<Buffer>> buffers_;
    Buffer* drawing_ = nullptr;
    Buffer* newest_ = nullptr;
};

}  // namespace tesk
