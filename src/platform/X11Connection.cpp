#include "platform/X11Connection.h"

#include <QSocketNotifier>
#include <QTimer>

#include <X11/Xlib.h>

#include <vector>

namespace tesk {

namespace {

// Traps are made and ended on the main thread only, innermost first.
X11ErrorTrap* innermostTrap = nullptr;
XErrorHandler handlerBeforeTraps = nullptr;

int onError(Display* display, XErrorEvent* error) {
    for (X11ErrorTrap* trap = innermostTrap; trap; trap = trap->outer()) {
        if (trap->display() == display) {
            trap->noteFailure();
            return 0;
        }
    }
    return handlerBeforeTraps ? handlerBeforeTraps(display, error) : 0;
}

}  // namespace

X11ErrorTrap::X11ErrorTrap(_XDisplay* display) : display_(display), outer_(innermostTrap) {
    if (!display_)
        return;
    // Errors of earlier requests belong to whoever made them.
    XSync(display_, False);
    if (!outer_)
        handlerBeforeTraps = XSetErrorHandler(onError);
    innermostTrap = this;
}

X11ErrorTrap::~X11ErrorTrap() {
    if (!display_)
        return;
    XSync(display_, False);
    innermostTrap = outer_;
    if (!outer_) {
        XSetErrorHandler(handlerBeforeTraps);
        handlerBeforeTraps = nullptr;
    }
}

bool X11ErrorTrap::failed() {
    if (display_)
        XSync(display_, False);
    return failed_;
}

X11Connection::X11Connection(const QString& displayName) {
    const QByteArray name = displayName.toLocal8Bit();
    display_ = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    if (!display_)
        return;
    screenNumber_ = DefaultScreen(display_);
    root_ = RootWindow(display_, screenNumber_);
    XSelectInput(display_, root_, PropertyChangeMask | SubstructureNotifyMask);
    XFlush(display_);

    notifier_ =
        std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { readEvents(); });
    drain_ = std::make_unique<QTimer>();
    drain_->setSingleShot(true);
    drain_->setInterval(0);
    QObject::connect(drain_.get(), &QTimer::timeout, drain_.get(), [this] { readEvents(); });
}

X11Connection::~X11Connection() {
    notifier_.reset();
    drain_.reset();
    if (display_)
        XCloseDisplay(display_);
}

unsigned long X11Connection::atom(const char* name) {
    if (!display_)
        return None;
    auto found = atoms_.find(name);
    if (found != atoms_.end())
        return found->second;
    const Atom value = XInternAtom(display_, name, False);
    atoms_.emplace(name, value);
    return value;
}

int X11Connection::subscribe(EventHandler handler) {
    const int id = nextHandlerId_++;
    handlers_.emplace(id, std::move(handler));
    return id;
}

void X11Connection::unsubscribe(int id) {
    handlers_.erase(id);
}

void X11Connection::flush() {
    if (!display_)
        return;
    XFlush(display_);
    if (XEventsQueued(display_, QueuedAlready) > 0)
        drain_->start();
}

void X11Connection::readEvents() {
    if (!display_)
        return;
    // Handlers make requests whose replies can queue further events; the
    // loop takes those as well.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        std::vector<EventHandler> current;
        current.reserve(handlers_.size());
        for (const auto& [id, handler] : handlers_)
            current.push_back(handler);
        for (const EventHandler& handler : current)
            handler(event);
    }
}

}  // namespace tesk
