#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QSocketNotifier;
class QTimer;
struct _XDisplay;
union _XEvent;

namespace tesk {

// A connection of its own to the X server for the desktop-level windows. It
// listens to the root window (its properties and the stacking of its
// children) and hands every event to the subscribers, on the main thread.
// Requests that can fail (windows of other clients come and go) are made
// inside an X11ErrorTrap, so no error of this connection ends the process.
class X11Connection {
public:
    using EventHandler = std::function<void(const _XEvent&)>;

    // An empty name means $DISPLAY. Without a display the connection stays
    // closed and every user of it falls back to doing nothing.
    explicit X11Connection(const QString& displayName = {});
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    bool isOpen() const { return display_ != nullptr; }
    _XDisplay* display() const { return display_; }
    unsigned long root() const { return root_; }
    int screenNumber() const { return screenNumber_; }

    // The atom of `name`, interned once.
    unsigned long atom(const char* name);

    int subscribe(EventHandler handler);
    void unsubscribe(int id);

    // Sends what is buffered, and delivers later the events that replies
    // have already queued (the socket would not wake us for those).
    void flush();

private:
    void readEvents();

    _XDisplay* display_ = nullptr;
    unsigned long root_ = 0;
    int screenNumber_ = 0;
    std::map<std::string, unsigned long> atoms_;
    std::map<int, EventHandler> handlers_;
    int nextHandlerId_ = 1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> drain_;
};

// Catches the errors of the requests made on `display` while it lives. Xlib
// has one process-wide error handler; the trap puts its own in place and
// restores the previous one, forwarding errors of other connections to it.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(_XDisplay* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits until the server has answered every request sent so far; true
    // when one of those made since the trap was set failed.
    bool failed();

    // For the process-wide handler.
    _XDisplay* display() const { return display_; }
    X11ErrorTrap* outer() const { return outer_; }
    void noteFailure() { failed_ = true; }

private:
    _XDisplay* display_;
    X11ErrorTrap* outer_;
    bool failed_ = false;
};

}  // namespace tesk
