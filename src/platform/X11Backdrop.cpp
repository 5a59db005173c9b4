#include "platform/X11Backdrop.h"

#include "platform/Log.h"
#include "platform/X11Connection.h"
#include "platform/X11Properties.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <QSysInfo>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace tesk {

namespace {

struct ImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<XImage, ImageDeleter>;

struct ChannelMasks {
    unsigned long red = 0;
    unsigned long green = 0;
    unsigned long blue = 0;
};

// Pixmaps carry no visual; a pixmap of the screen's depth uses its visual,
// and the common 24- and 32-bit layouts are known.
std::optional<ChannelMasks> masksFor(Display* display, int screen, unsigned int depth) {
    if (int(depth) == DefaultDepth(display, screen)) {
        const Visual* visual = DefaultVisual(display, screen);
        if (visual->red_mask && visual->green_mask && visual->blue_mask)
            return ChannelMasks{visual->red_mask, visual->green_mask, visual->blue_mask};
    }
    if (depth == 24 || depth == 32)
        return ChannelMasks{0xff0000, 0x00ff00, 0x0000ff};
    return std::nullopt;
}

quint32 channel(unsigned long pixel, unsigned long mask) {
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long value = (pixel & mask) >> shift;
    const unsigned long maximum = (1ul << bits) - 1;
    return quint32(value * 255 / maximum);
}

// The image as 0xffRRGGBB values, row after row.
std::vector<quint32> argbOf(XImage& image, const ChannelMasks& masks) {
    const int width = image.width;
    const int height = image.height;
    std::vector<quint32> out(std::size_t(width) * std::size_t(height));
    const bool hostOrder =
        (image.byte_order == LSBFirst) == (QSysInfo::ByteOrder == QSysInfo::LittleEndian);
    const bool plain = image.bits_per_pixel == 32 && hostOrder && masks.red == 0xff0000 &&
                       masks.green == 0x00ff00 && masks.blue == 0x0000ff;
    for (int y = 0; y < height; ++y) {
        quint32* row = out.data() + std::size_t(y) * std::size_t(width);
        if (plain) {
            std::memcpy(row, image.data + std::ptrdiff_t(y) * image.bytes_per_line,
                        std::size_t(width) * 4);
            for (int x = 0; x < width; ++x)
                row[x] |= 0xff000000u;
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(&image, x, y);
            row[x] = 0xff000000u | channel(pixel, masks.red) << 16 |
                     channel(pixel, masks.green) << 8 | channel(pixel, masks.blue);
        }
    }
    return out;
}

int wrapped(int value, int size) {
    const int rest = value % size;
    return rest < 0 ? rest + size : rest;
}

}  // namespace

X11Backdrop::X11Backdrop(X11Connection& connection, QObject* parent)
    : QObject(parent), connection_(connection) {
    if (!connection_.isOpen())
        return;
    Display* display = connection_.display();
    const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(connection_.screenNumber());
    compositorSelection_ = connection_.atom(selection.constData());
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (XFixesQueryExtension(display, &fixesEventBase_, &errorBase) &&
        XFixesQueryVersion(display, &major, &minor)) {
        XFixesSelectSelectionInput(display, connection_.root(), compositorSelection_,
                                   XFixesSetSelectionOwnerNotifyMask |
                                       XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
    } else {
        fixesEventBase_ = -1;
        logLine(platformLog(),
                QStringLiteral("no XFIXES extension: a compositor started or stopped later is "
                               "noticed only at the next display change"));
    }
    compositorActive_ = readCompositor();
    subscription_ = connection_.subscribe([this](const XEvent& event) { onEvent(event); });
    connection_.flush();
}

X11Backdrop::~X11Backdrop() {
    connection_.unsubscribe(subscription_);
}

bool X11Backdrop::readCompositor() {
    return XGetSelectionOwner(connection_.display(), compositorSelection_) != None;
}

void X11Backdrop::onEvent(const XEvent& event) {
    if (fixesEventBase_ >= 0 && event.type == fixesEventBase_ + XFixesSelectionNotify) {
        const bool active = readCompositor();
        connection_.flush();
        if (active != compositorActive_) {
            compositorActive_ = active;
            emit compositorChanged(active);
        }
        return;
    }
    if (event.type == PropertyNotify && event.xproperty.window == connection_.root() &&
        (event.xproperty.atom == connection_.atom("_XROOTPMAP_ID") ||
         event.xproperty.atom == connection_.atom("ESETROOT_PMAP_ID"))) {
        emit pictureChanged();
    }
}

unsigned long X11Backdrop::pixmap() {
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        const auto id =
            longValue(connection_.display(), connection_.root(), connection_.atom(name), XA_PIXMAP);
        if (id && *id != None)
            return *id;
    }
    return None;
}

RootPicture X11Backdrop::picture(const QRect& area) {
    if (!connection_.isOpen() || area.isEmpty() ||
        qint64(area.width()) * area.height() > kMaxPixels)
        return {};
    const Pixmap source = pixmap();
    if (source == None)
        return {};
    Display* display = connection_.display();
    X11ErrorTrap trap(display);
    Window root = None;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    if (!XGetGeometry(display, source, &root, &x, &y, &width, &height, &border, &depth) ||
        trap.failed() || width == 0 || height == 0 || qint64(width) * qint64(height) > kMaxPixels) {
        return {};
    }
    const auto masks = masksFor(display, connection_.screenNumber(), depth);
    if (!masks)
        return {};
    const QRect whole(0, 0, int(width), int(height));
    // Setters make the pixmap as large as the screen; a smaller one tiles.
    const QRect read = whole.contains(area) ? area : whole;
    ImagePtr image(XGetImage(display, source, read.x(), read.y(), unsigned(read.width()),
                             unsigned(read.height()), AllPlanes, ZPixmap));
    if (!image || trap.failed())
        return {};
    const std::vector<quint32> pixels = argbOf(*image, *masks);

    RootPicture picture{area.width(), area.height(), {}};
    picture.pixels.resize(qsizetype(area.width()) * area.height() * 4);
    auto* out = reinterpret_cast<quint32*>(picture.pixels.data());
    for (int row = 0; row < area.height(); ++row) {
        const int sourceY = read == area ? row : wrapped(area.y() + row, read.height());
        const quint32* in = pixels.data() + std::size_t(sourceY) * std::size_t(read.width());
        quint32* line = out + std::size_t(row) * std::size_t(area.width());
        if (read == area) {
            std::memcpy(line, in, std::size_t(area.width()) * 4);
            continue;
        }
        for (int column = 0; column < area.width(); ++column)
            line[column] = in[wrapped(area.x() + column, read.width())];
    }
    connection_.flush();
    return picture;
}

}  // namespace tesk
