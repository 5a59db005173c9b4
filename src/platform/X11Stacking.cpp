#include "platform/X11Stacking.h"

#include "platform/Log.h"
#include "platform/X11Connection.h"
#include "platform/X11Properties.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <algorithm>

namespace tesk {

namespace {

constexpr int kMaxRestacksPerSecond = 20;
constexpr int kFightPauseMs = 1000;
constexpr int kMaxTreeDepth = 16;
constexpr long kMaxClients = 4096;

bool contains(const std::vector<unsigned long>& list, unsigned long value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

X11Stacking::X11Stacking(X11Connection& connection, QObject* parent)
    : QObject(parent), connection_(connection) {
    check_.setSingleShot(true);
    connect(&check_, &QTimer::timeout, this, &X11Stacking::enforce);
    if (!connection_.isOpen())
        return;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    hasInputShapes_ = XShapeQueryExtension(connection_.display(), &eventBase, &errorBase) &&
                      XShapeQueryVersion(connection_.display(), &major, &minor) &&
                      (major > 1 || (major == 1 && minor >= 1));
    if (!hasInputShapes_) {
        logLine(platformLog(),
                QStringLiteral("the X server cannot shape input; clicks on the wallpaper do not "
                               "reach the desktop"));
    }
    subscription_ = connection_.subscribe([this](const XEvent& event) { onEvent(event); });
    restackWindow_.start();
}

X11Stacking::~X11Stacking() {
    connection_.unsubscribe(subscription_);
}

bool X11Stacking::makeClickThrough(unsigned long window) {
    if (!connection_.isOpen() || !hasInputShapes_)
        return false;
    X11ErrorTrap trap(connection_.display());
    XShapeCombineRectangles(connection_.display(), window, ShapeInput, 0, 0, nullptr, 0, ShapeSet,
                            Unsorted);
    const bool done = !trap.failed();
    connection_.flush();
    return done;
}

void X11Stacking::setWindows(StackLayer layer, std::vector<unsigned long> bottomToTop) {
    layers_[layer] = std::move(bottomToTop);
    enforce();
}

std::vector<unsigned long> X11Stacking::ours() const {
    std::vector<unsigned long> all;
    for (const auto& [layer, windows] : layers_)
        all.insert(all.end(), windows.begin(), windows.end());
    return all;
}

void X11Stacking::onEvent(const XEvent& event) {
    const Window root = connection_.root();
    switch (event.type) {
        case ConfigureNotify: {
            const XConfigureEvent& configure = event.xconfigure;
            if (configure.event != root)
                return;
            // A move or resize keeps the sibling below; only restacks matter.
            auto known = lastBelow_.find(configure.window);
            if (known != lastBelow_.end() && known->second == configure.above)
                return;
            lastBelow_[configure.window] = configure.above;
            scheduleCheck();
            return;
        }
        case MapNotify:
            if (event.xmap.event == root)
                scheduleCheck();
            return;
        case CirculateNotify:
            if (event.xcirculate.event == root)
                scheduleCheck();
            return;
        case ReparentNotify:
            topLevel_.clear();
            scheduleCheck();
            return;
        case DestroyNotify:
            if (event.xdestroywindow.event == root) {
                desktopType_.erase(event.xdestroywindow.window);
                lastBelow_.erase(event.xdestroywindow.window);
                topLevel_.clear();
            }
            return;
        case PropertyNotify:
            if (event.xproperty.window == root &&
                event.xproperty.atom == connection_.atom("_NET_CLIENT_LIST")) {
                clientsKnown_ = false;
                scheduleCheck();
            }
            return;
        default:
            return;
    }
}

void X11Stacking::scheduleCheck() {
    if (!layers_.empty() && !check_.isActive())
        check_.start(fighting_ ? kFightPauseMs : 0);
}

std::vector<unsigned long> X11Stacking::rootChildren() {
    return childWindows(connection_.display(), connection_.root());
}

bool X11Stacking::isDesktopType(unsigned long window) {
    auto known = desktopType_.find(window);
    if (known != desktopType_.end())
        return known->second;
    const bool desktop =
        listsAtom(connection_.display(), window, connection_.atom("_NET_WM_WINDOW_TYPE"),
                  connection_.atom("_NET_WM_WINDOW_TYPE_DESKTOP"));
    desktopType_[window] = desktop;
    return desktop;
}

unsigned long X11Stacking::topLevelOf(unsigned long window) {
    auto known = topLevel_.find(window);
    if (known != topLevel_.end())
        return known->second;
    Display* display = connection_.display();
    X11ErrorTrap trap(display);
    unsigned long current = window;
    unsigned long topLevel = None;
    for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        const bool ok = XQueryTree(display, current, &rootReturn, &parent, &children, &count) != 0;
        if (children)
            XFree(children);
        if (!ok || parent == None)
            break;
        if (parent == connection_.root()) {
            topLevel = current;
            break;
        }
        current = parent;
    }
    topLevel_[window] = topLevel;
    return topLevel;
}

const std::vector<unsigned long>& X11Stacking::clients() {
    if (!clientsKnown_) {
        clients_ = longProperty(connection_.display(), connection_.root(),
                                connection_.atom("_NET_CLIENT_LIST"), XA_WINDOW, kMaxClients)
                       .value_or(std::vector<unsigned long>{});
        clientsKnown_ = true;
    }
    return clients_;
}

unsigned long X11Stacking::highestDesktopWindow(const std::vector<unsigned long>& children,
                                                const std::vector<unsigned long>& ours) {
    std::vector<unsigned long> desktops;
    for (unsigned long child : children) {
        if (!contains(ours, child) && isDesktopType(child))
            desktops.push_back(child);
    }
    // Clients managed by a window manager sit in frames; the frame is what
    // lies in the root window's stack.
    for (unsigned long client : clients()) {
        if (contains(ours, client) || !isDesktopType(client))
            continue;
        const unsigned long frame = topLevelOf(client);
        if (frame != None && !contains(ours, frame))
            desktops.push_back(frame);
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (contains(desktops, *it))
            return *it;
    }
    return None;
}

void X11Stacking::enforce() {
    if (!connection_.isOpen())
        return;
    const std::vector<unsigned long> children = rootChildren();
    std::vector<unsigned long> mine;
    for (unsigned long window : ours()) {
        if (contains(children, window))
            mine.push_back(window);
    }
    if (mine.empty()) {
        connection_.flush();
        return;
    }
    const unsigned long desktop = highestDesktopWindow(children, mine);
    const auto first = desktop == None ? children.begin()
                                       : std::find(children.begin(), children.end(), desktop) + 1;
    const bool inPlace = std::distance(first, children.end()) >= std::ptrdiff_t(mine.size()) &&
                         std::equal(mine.begin(), mine.end(), first);
    if (!inPlace && mayRestack())
        restack(mine, desktop);
    connection_.flush();
}

bool X11Stacking::mayRestack() {
    if (restackWindow_.elapsed() > kFightPauseMs) {
        fighting_ = restacksInWindow_ > kMaxRestacksPerSecond;
        restackWindow_.restart();
        restacksInWindow_ = 0;
    }
    if (++restacksInWindow_ <= kMaxRestacksPerSecond)
        return true;
    fighting_ = true;
    if (!toldFight_) {
        toldFight_ = true;
        logLine(platformLog(),
                QStringLiteral("another program keeps taking the bottom of the window stack; "
                               "the wallpaper is put back once a second"));
    }
    check_.start(kFightPauseMs);
    return false;
}

void X11Stacking::restack(const std::vector<unsigned long>& ours, unsigned long below) {
    Display* display = connection_.display();
    X11ErrorTrap trap(display);
    unsigned long previous = below;
    for (unsigned long window : ours) {
        XWindowChanges changes{};
        if (previous != None) {
            changes.sibling = previous;
            changes.stack_mode = Above;
            XConfigureWindow(display, window, CWSibling | CWStackMode, &changes);
        } else {
            changes.stack_mode = Below;
            XConfigureWindow(display, window, CWStackMode, &changes);
        }
        previous = window;
    }
}

}  // namespace tesk
