#include "platform/WaylandShmBuffers.h"

#include "platform/Log.h"

#include <sys/mman.h>
#include <unistd.h>
#include <cstring>

#include <wayland-client.h>

namespace tesk {

struct WaylandShmBuffers::Buffer {
    wl_buffer* buffer = nullptr;
    unsigned char* data = nullptr;
    std::size_t bytes = 0;
    bool held = false;  // by the compositor, until it releases it
    QRegion stale;      // where the newest picture differs

    ~Buffer() {
        if (buffer)
            wl_buffer_destroy(buffer);
        if (data)
            munmap(data, bytes);
    }
};

namespace {

void released(void* data, wl_buffer*) {
    static_cast<bool*>(data)[0] = false;
}

const wl_buffer_listener kBufferListener = {&released};

}  // namespace

WaylandShmBuffers::WaylandShmBuffers(wl_shm* shm, bool translucent)
    : shm_(shm), translucent_(translucent) {}

WaylandShmBuffers::~WaylandShmBuffers() = default;

void WaylandShmBuffers::resize(QSize pixels) {
    if (pixels == size_)
        return;
    size_ = pixels;
    buffers_.clear();
    drawing_ = nullptr;
    newest_ = nullptr;
}

unsigned char* WaylandShmBuffers::beginDrawing() {
    if (size_.isEmpty())
        return nullptr;
    if (!drawing_) {
        drawing_ = freeBuffer();
        if (!drawing_)
            return nullptr;
        catchUp(*drawing_);
    }
    return drawing_->data;
}

wl_buffer* WaylandShmBuffers::finishDrawing(const QRegion& changed) {
    Buffer* drawn = drawing_;
    drawing_ = nullptr;
    if (!drawn)
        return nullptr;
    for (auto& buffer : buffers_)
        if (buffer.get() != drawn)
            buffer->stale += changed & QRect(QPoint(0, 0), size_);
    drawn->held = true;
    newest_ = drawn;
    return drawn->buffer;
}

WaylandShmBuffers::Buffer* WaylandShmBuffers::freeBuffer() {
    for (auto& buffer : buffers_)
        if (!buffer->held)
            return buffer.get();
    std::unique_ptr<Buffer> made = makeBuffer();
    if (!made)
        return nullptr;
    // A new picture lags behind the newest everywhere.
    if (newest_)
        made->stale = QRegion(QRect(QPoint(0, 0), size_));
    buffers_.push_back(std::move(made));
    return buffers_.back().get();
}

std::unique_ptr<WaylandShmBuffers::Buffer> WaylandShmBuffers::makeBuffer() {
    const std::size_t bytes = std::size_t(stride()) * std::size_t(size_.height());
    const int fd = memfd_create("tesk-wallpaper", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, off_t(bytes)) < 0) {
        if (fd >= 0)
            close(fd);
        logLine(platformLog(), QStringLiteral("no shared memory for a picture of %1 x %2: %3")
                                   .arg(size_.width())
                                   .arg(size_.height())
                                   .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return nullptr;
    }
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    auto buffer = std::make_unique<Buffer>();
    buffer->data = static_cast<unsigned char*>(data);
    buffer->bytes = bytes;
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, int(bytes));
    buffer->buffer =
        wl_shm_pool_create_buffer(pool, 0, size_.width(), size_.height(), stride(),
                                  translucent_ ? WL_SHM_FORMAT_ARGB8888 : WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(buffer->buffer, &kBufferListener, &buffer->held);
    return buffer;
}

void WaylandShmBuffers::catchUp(Buffer& buffer) {
    if (!newest_ || &buffer == newest_ || buffer.stale.isEmpty()) {
        buffer.stale = QRegion();
        return;
    }
    const int rowBytes = stride();
    for (const QRect& rect : buffer.stale) {
        const std::size_t offset = std::size_t(rect.x()) * 4;
        const std::size_t length = std::size_t(rect.width()) * 4;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const std::size_t row = std::size_t(y) * std::size_t(rowBytes);
            std::memcpy(buffer.data + row + offset, newest_->data + row + offset, length);
        }
    }
    buffer.stale = QRegion();
}

}  // namespace tesk
