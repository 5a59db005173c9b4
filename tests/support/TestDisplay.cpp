/*
 * Starts an Xvfb server, optionally openbox and picom on it, and holds an Xlib connection for
 * window tests. The free functions use that connection to inspect windows, read pixels and set
 * root and output properties. Each helper started through spawn goes into processes_, and the
 * destructor stops them in reverse order. When a step fails, the constructor returns without an
 * open connection. Programs started through spawn or run get DISPLAY set to the new server and the
 * xcb platform, with Wayland and scaling variables removed.
 */
#include "support/TestDisplay.h"

#include "support/KeptProcess.h"
#include "support/ProbeProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cstring>

namespace tesk::test {

namespace {

// The test's connection must outlive windows that vanish under it.
int ignoreErrors(Display*, XErrorEvent*) {
    // Returning 0 makes Xlib ignore the error instead of ending the program, so a request on a
    // window that already went does not kill the test.
    return 0;
}

Atom atom(Display* x, const char* name) {
    return XInternAtom(x, name, False);
}

bool hasOwner(Display* x, const char* selection) {
    return XGetSelectionOwner(x, atom(x, selection)) != None;
}

bool rootHas(Display* x, const char* property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long rest = 0;
    unsigned char* data = nullptr;
    // Reading one item is enough: only whether the property exists matters, and a missing property
    // comes back with type None.
    XGetWindowProperty(x, DefaultRootWindow(x), atom(x, property), 0, 1, False, AnyPropertyType,
                       &type, &format, &count, &rest, &data);
    if (data)
        XFree(data);
    return type != None;
}

std::vector<unsigned long> windowsProperty(Display* x, Window window, const char* property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long rest = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    // Reads up to 4096 items and keeps them only in 32-bit format, which Xlib hands back as one
    // unsigned long per item, so count items can be copied as they are.
    if (XGetWindowProperty(x, window, atom(x, property), 0, 4096, False, AnyPropertyType, &type,
                           &format, &count, &rest, &data) == Success &&
        data && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}

bool listed(const std::vector<unsigned long>& windows, Window window) {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// openbox names its check window before it takes windows, and a window
// mapped in between stays unmapped for good. Ready once it has taken a
// window of ours, which then goes again.
bool windowManagerTakesWindows(Display* x) {
    const Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    // The probe is mapped again after each failed check, so a map sent too early is repeated until
    // openbox lists the window in _NET_CLIENT_LIST.
    const bool taken = eventually([&] {
        if (listed(clientList(x), probe))
            return true;
        XMapWindow(x, probe);
        XSync(x, False);
        return false;
    });
    XDestroyWindow(x, probe);
    XSync(x, False);
    // Waiting until the destroyed probe leaves the list keeps it out of the client lists tests
    // read later.
    return taken && eventually([&] { return !listed(clientList(x), probe); });
}

unsigned long pixelOf(Display* x, const QColor& color) {
    const Visual* visual = DefaultVisual(x, DefaultScreen(x));
    const auto part = [](int value, unsigned long mask) {
        int shift = 0;
        // Shifts the 8-bit channel up to where its mask starts; for a red_mask of 0xff0000 the
        // shift is 16, so red 40 becomes 0x280000.
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return (unsigned long)(value) << shift;
    };
    return part(color.red(), visual->red_mask) | part(color.green(), visual->green_mask) |
           part(color.blue(), visual->blue_mask);
}

}  // namespace

TestDisplay::TestDisplay(Options options) {
    QProcess* server =
        spawn(QStringLiteral("Xvfb"),
              {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
               QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
               QStringLiteral("0"),
               QStringLiteral("%1x%2x24").arg(options.size.width()).arg(options.size.height())});
    // -displayfd 1 makes Xvfb write the display number it chose to standard output, so several
    // servers can run without fixed numbers.
    const QString number = readLineOf(*server, 15000);
    if (number.isEmpty())
        return;
    name_ = QLatin1Char(':') + number;
    XSetErrorHandler(ignoreErrors);
    x_ = XOpenDisplay(name_.toLocal8Bit().constData());
    if (!x_)
        return;
    if (options.windowManager) {
        spawn(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        // The supporting-WM check alone is not enough; windowManagerTakesWindows also waits until
        // openbox really manages windows.
        if (!eventually([this] { return rootHas(x_, "_NET_SUPPORTING_WM_CHECK"); }) ||
            !windowManagerTakesWindows(x_)) {
            XCloseDisplay(x_);
            x_ = nullptr;
            return;
        }
    }
    // A compositor that never takes its selection counts as a failure and closes the connection,
    // just as a failed window manager does.
    if (options.compositor && !startCompositor()) {
        XCloseDisplay(x_);
        x_ = nullptr;
    }
}

TestDisplay::~TestDisplay() {
    if (x_)
        XCloseDisplay(x_);
    // Reverse order stops helpers such as picom and openbox before the Xvfb server they were
    // started on.
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
        (*it)->terminate();
        if (!(*it)->waitForFinished(3000)) {
            (*it)->kill();
            (*it)->waitForFinished(3000);
        }
    }
}

unsigned long TestDisplay::root() const {
    return DefaultRootWindow(x_);
}

QProcess* TestDisplay::spawn(const QString& program, const QStringList& arguments) {
    return startKept(processes_, environment(), program, arguments);
}

QProcessEnvironment TestDisplay::environment(const std::map<QString, QString>& extra) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!name_.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), name_);
    // Removing these variables keeps the test's own session settings from reaching the programs
    // started on this display.
    for (const char* name : {"WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_SCALE_FACTOR",
                             "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING"}) {
        env.remove(QString::fromLatin1(name));
    }
    // Set after the removals and before `extra`, so a caller can still choose another platform.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const auto& [name, value] : extra)
        env.insert(name, value);
    return env;
}

bool TestDisplay::run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // A program still running after 10 s counts as failed, as do a crash and a non-zero exit code.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(3000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool TestDisplay::startCompositor() {
    compositor_ =
        spawn(QStringLiteral("picom"), {QStringLiteral("--backend"), QStringLiteral("xrender"),
                                        QStringLiteral("--config"), QStringLiteral("/dev/null")});
    // The compositor is ready once it owns the _NET_WM_CM_S0 selection of screen 0.
    return eventually([this] { return hasOwner(x_, "_NET_WM_CM_S0"); });
}

void TestDisplay::stopCompositor() {
    if (!compositor_)
        return;
    compositor_->terminate();
    compositor_->waitForFinished(5000);
    compositor_ = nullptr;
    // Waits for the selection to go, so later checks do not see the old compositor.
    eventually([this] { return !hasOwner(x_, "_NET_WM_CM_S0"); });
}

std::optional<WindowFacts> factsOf(_XDisplay* x, unsigned long window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(x, window, &attributes))
        return std::nullopt;
    int rootX = 0;
    int rootY = 0;
    Window child = None;
    // Gives the window origin in root coordinates. The rectangle then grows by the border on each
    // side, so a 100x50 window at 10,10 with border 2 becomes 8,8 104x54.
    XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child);
    const int border = attributes.border_width;
    return WindowFacts{attributes.map_state == IsViewable, attributes.override_redirect != 0,
                       attributes.depth,
                       QRect(rootX - border, rootY - border, attributes.width + 2 * border,
                             attributes.height + 2 * border)};
}

std::vector<unsigned long> stackBottomToTop(_XDisplay* x) {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<unsigned long> stack;
    // XQueryTree lists the root's children in stacking order, bottom first.
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) && children)
        stack.assign(children, children + count);
    if (children)
        XFree(children);
    return stack;
}

unsigned long topLevelOf(_XDisplay* x, unsigned long window) {
    unsigned long current = window;
    // Walks up at most 16 parents until the parent is the root, so a client inside a window
    // manager's frame yields the frame. Returns None when a query fails or the chain is deeper.
    for (int depth = 0; depth < 16; ++depth) {
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x, current, &root, &parent, &children, &count))
            return None;
        if (children)
            XFree(children);
        if (parent == root)
            return current;
        current = parent;
    }
    return None;
}

int inputRectangles(_XDisplay* x, unsigned long window) {
    int count = 0;
    int ordering = 0;
    // Counts the rectangles of the input shape; a count of 0 means an empty input shape, through
    // which clicks pass.
    XRectangle* rectangles = XShapeGetRectangles(x, window, ShapeInput, &count, &ordering);
    if (rectangles)
        XFree(rectangles);
    return count;
}

// These are the windows the window manager lists as managed; the list is empty when nothing has
// set _NET_CLIENT_LIST.
std::vector<unsigned long> clientList(_XDisplay* x) {
    return windowsProperty(x, DefaultRootWindow(x), "_NET_CLIENT_LIST");
}

unsigned long activeWindow(_XDisplay* x) {
    const auto items = windowsProperty(x, DefaultRootWindow(x), "_NET_ACTIVE_WINDOW");
    // _NET_ACTIVE_WINDOW holds one window, and an unset property gives None.
    return items.empty() ? None : items.front();
}

unsigned long focusWindow(_XDisplay* x) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    return focus;
}

QColor pixelAt(_XDisplay* x, int px, int py) {
    XImage* image = XGetImage(x, DefaultRootWindow(x), px, py, 1, 1, AllPlanes, ZPixmap);
    // A failed read, such as a point off the screen, gives an invalid QColor.
    if (!image)
        return {};
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    const Visual* visual = DefaultVisual(x, DefaultScreen(x));
    // Inverse of pixelOf: masks the channel and shifts it down, so with a green_mask of 0xff00 the
    // pixel 0x123456 gives green 0x34.
    const auto part = [pixel](unsigned long mask) {
        unsigned long value = pixel & mask;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            value >>= 1;
        }
        return int(value);
    };
    return QColor(part(visual->red_mask), part(visual->green_mask), part(visual->blue_mask));
}

QImage screenArea(_XDisplay* x, const QRect& area) {
    XImage* pixels = XGetImage(x, DefaultRootWindow(x), area.x(), area.y(), unsigned(area.width()),
                               unsigned(area.height()), AllPlanes, ZPixmap);
    QImage image;
    // Only 32 bits per pixel are copied, as 4 bytes per pixel into RGB32 rows using the image's
    // own row stride. Other depths and failed reads give a null image.
    if (pixels && pixels->bits_per_pixel == 32) {
        image = QImage(area.size(), QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y)
            std::memcpy(image.scanLine(y), pixels->data + qsizetype(y) * pixels->bytes_per_line,
                        std::size_t(area.width()) * 4);
    }
    if (pixels)
        XDestroyImage(pixels);
    return image;
}

unsigned long makeWindow(_XDisplay* x, WindowKind kind, const QRect& geometry, int strutHeight) {
    const Window root = DefaultRootWindow(x);
    const Window window =
        XCreateSimpleWindow(x, root, geometry.x(), geometry.y(), unsigned(geometry.width()),
                            unsigned(geometry.height()), 0, 0, pixelOf(x, QColor(40, 40, 40)));
    // Any kind other than desktop and dockAtTop becomes a normal window.
    const char* typeName = kind == WindowKind::desktop     ? "_NET_WM_WINDOW_TYPE_DESKTOP"
                           : kind == WindowKind::dockAtTop ? "_NET_WM_WINDOW_TYPE_DOCK"
                                                           : "_NET_WM_WINDOW_TYPE_NORMAL";
    const Atom type = atom(x, typeName);
    XChangeProperty(x, window, atom(x, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    if (kind == WindowKind::dockAtTop) {
        // _NET_WM_STRUT_PARTIAL lists left, right, top and bottom, then start and end pairs. Only
        // top and top_start_x/top_end_x are set, so a 200-wide dock at x 0 reserves strutHeight
        // rows over columns 0 to 199.
        const long strut[12] = {
            0, 0, strutHeight, 0, 0, 0, 0, 0, geometry.x(), geometry.x() + geometry.width() - 1,
            0, 0};
        XChangeProperty(x, window, atom(x, "_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
        // The older _NET_WM_STRUT takes the first four values of the same array.
        XChangeProperty(x, window, atom(x, "_NET_WM_STRUT"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(strut), 4);
    }
    // Placed where asked, not where the window manager would like.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = geometry.x();
    hints.y = geometry.y();
    hints.width = geometry.width();
    hints.height = geometry.height();
    XSetWMNormalHints(x, window, &hints);
    // Selecting ButtonPress lets receivedButtonPress see clicks on this window.
    XSelectInput(x, window, ButtonPressMask);
    XMapWindow(x, window);
    // XSync makes the window exist on the server before its id reaches other connections.
    XSync(x, False);
    return window;
}

bool receivedButtonPress(_XDisplay* x, unsigned long window) {
    XSync(x, False);
    XEvent event;
    bool pressed = false;
    // Drains every queued press for the window, so one call reports and consumes all clicks since
    // the last call.
    while (XCheckWindowEvent(x, window, ButtonPressMask, &event))
        pressed = true;
    return pressed;
}

void setRootPicture(_XDisplay* x, const QColor& color, const std::optional<QColor>& rightHalf) {
    const int screen = DefaultScreen(x);
    const Window root = DefaultRootWindow(x);
    // The pixmap is the size of the screen at its default depth, so it covers the whole root
    // window.
    const Pixmap pixmap =
        XCreatePixmap(x, root, unsigned(DisplayWidth(x, screen)),
                      unsigned(DisplayHeight(x, screen)), unsigned(DefaultDepth(x, screen)));
    GC gc = XCreateGC(x, pixmap, 0, nullptr);
    XSetForeground(x, gc, pixelOf(x, color));
    XFillRectangle(x, pixmap, gc, 0, 0, unsigned(DisplayWidth(x, screen)),
                   unsigned(DisplayHeight(x, screen)));
    if (rightHalf) {
        XSetForeground(x, gc, pixelOf(x, *rightHalf));
        // The right half starts at width/2 and is width/2 wide; for an odd width of 1025 the last
        // column keeps the first colour.
        XFillRectangle(x, pixmap, gc, DisplayWidth(x, screen) / 2, 0,
                       unsigned(DisplayWidth(x, screen) / 2), unsigned(DisplayHeight(x, screen)));
    }
    XFreeGC(x, gc);
    // _XROOTPMAP_ID announces the pixmap as the desktop picture, and the background pixmap shows
    // it on the root window itself.
    XChangeProperty(x, root, atom(x, "_XROOTPMAP_ID"), XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pixmap), 1);
    XSetWindowBackgroundPixmap(x, root, pixmap);
    XClearWindow(x, root);
    XSync(x, False);
}

void setRootCardinal(_XDisplay* x, const char* property, unsigned long value) {
    // Passed as a long, since Xlib expects 32-bit property items in longs.
    const long item = long(value);
    XChangeProperty(x, DefaultRootWindow(x), atom(x, property), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&item), 1);
    XSync(x, False);
}

bool setOutputEdid(_XDisplay* x, const QString& output, const QByteArray& edid) {
    XRRScreenResources* resources = XRRGetScreenResources(x, DefaultRootWindow(x));
    if (!resources)
        return false;
    bool found = false;
    // Stops at the first output whose name matches, and returns false when none does.
    for (int i = 0; i < resources->noutput && !found; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(x, resources, resources->outputs[i]);
        if (info && QString::fromUtf8(info->name, info->nameLen) == output) {
            // The EDID bytes go in as 8-bit INTEGER items, replacing any earlier value.
            XRRChangeOutputProperty(
                x, resources->outputs[i], atom(x, "EDID"), XA_INTEGER, 8, PropModeReplace,
                reinterpret_cast<const unsigned char*>(edid.constData()), int(edid.size()));
            found = true;
        }
        if (info)
            XRRFreeOutputInfo(info);
    }
    XRRFreeScreenResources(resources);
    XSync(x, False);
    return found;
}

}  // namespace tesk::test
