#include "platform/X11InputTap.h"

#include "platform/Log.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace tesk {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

// Raw events go to every root-window listener regardless of grabs from 2.1 on.
constexpr int kNeededMajor = 2;
constexpr int kNeededMinor = 1;

struct RawEventSelection {
    xcb_input_event_mask_t head{XCB_INPUT_DEVICE_ALL_MASTER, 1};
    std::uint32_t mask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS |
                         XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                         XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
};

}  // namespace

X11InputTap::X11InputTap(const QString& displayName, double pixelRatio)
    : displayName_(displayName), pixelRatio_(pixelRatio > 0 ? pixelRatio : 1.0) {}

X11InputTap::~X11InputTap() {
    disconnect();
}

void X11InputTap::setPixelRatio(double ratio) {
    if (ratio > 0)
        pixelRatio_ = ratio;
}

bool X11InputTap::start(InputSink& sink) {
    if (!connection_ || xcb_connection_has_error(connection_)) {
        disconnect();
        if (!connectToDisplay()) {
            disconnect();
            return false;
        }
        notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                      QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                         [this] { readEvents(); });
        pace_.setSingleShot(true);
        pace_.setInterval(kPaceMs);
        QObject::connect(&pace_, &QTimer::timeout, notifier_.get(), [this] {
            notifier_->setEnabled(true);
            readEvents();
        });
    }
    sink_ = &sink;
    return true;
}

QString X11InputTap::whyItCannotStart(const QString& displayName) {
    X11InputTap probe(displayName);
    QString why;
    probe.connectToDisplay(&why);
    return why;
}

bool X11InputTap::connectToDisplay(QString* why) {
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QByteArray name = displayName_.toLocal8Bit();
    int screenNumber = 0;
    connection_ = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber);
    if (xcb_connection_has_error(connection_))
        return fail(QStringLiteral("The X display cannot be opened."));
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return fail(QStringLiteral("The X display has no such screen."));
    root_ = screens.data->root;

    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(connection_, &xcb_input_id);
    if (!extension || !extension->present)
        return fail(QStringLiteral("The X server has no XInput extension."));
    inputOpcode_ = extension->major_opcode;
    XcbPtr<xcb_input_xi_query_version_reply_t> version(xcb_input_xi_query_version_reply(
        connection_, xcb_input_xi_query_version(connection_, kNeededMajor, kNeededMinor), nullptr));
    if (!version || version->major_version < kNeededMajor ||
        (version->major_version == kNeededMajor && version->minor_version < kNeededMinor)) {
        return fail(QStringLiteral("The X server's XInput is older than %1.%2.")
                        .arg(kNeededMajor)
                        .arg(kNeededMinor));
    }

    const RawEventSelection selection;
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(
        connection_, xcb_input_xi_select_events_checked(connection_, root_, 1, &selection.head)));
    if (error)
        return fail(QStringLiteral("The X server refuses to share raw input events."));
    return true;
}

void X11InputTap::disconnect() {
    pace_.stop();
    notifier_.reset();
    if (connection_)
        xcb_disconnect(connection_);
    connection_ = nullptr;
    pointerQueryInFlight_ = false;
    motionSinceQuery_ = false;
}

void X11InputTap::readEvents() {
    if (!connection_)
        return;
    // Waiting for nothing: take every queued event and a pointer answer that
    // has come, until neither is left; reading one can queue the other.
    bool readAny = false;
    for (bool progressed = true; progressed;) {
        progressed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            handle(reinterpret_cast<const std::uint8_t*>(event));
            std::free(event);
            progressed = true;
        }
        if (pointerQueryInFlight_ && readPointerReply())
            progressed = true;
        readAny = readAny || progressed;
    }
    // One question covers every motion read in this pass.
    if (motionSinceQuery_ && !pointerQueryInFlight_)
        askPointer();
    // While input flows, the events wait in the socket for one display frame
    // instead of waking the main thread for each one; they are only counted.
    if (readAny && !pace_.isActive()) {
        notifier_->setEnabled(false);
        pace_.start();
    }
    if (xcb_connection_has_error(connection_)) {
        pace_.stop();
        notifier_->setEnabled(false);
        if (!toldLost_) {
            toldLost_ = true;
            logLine(platformLog(), QStringLiteral("input events stopped (X11 connection lost)"));
        }
    }
}

void X11InputTap::handle(const std::uint8_t* bytes) {
    const auto& event = *reinterpret_cast<const xcb_generic_event_t*>(bytes);
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC || sink_ == nullptr)
        return;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != inputOpcode_)
        return;
    switch (generic.event_type) {
        case XCB_INPUT_RAW_KEY_PRESS:
            sink_->keyPressed();
            break;
        case XCB_INPUT_RAW_BUTTON_PRESS:
            sink_->buttonPressed(
                int(reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event).detail));
            break;
        case XCB_INPUT_RAW_MOTION:
            ++motionEvents_;
            motionSinceQuery_ = true;
            break;
        default:
            break;
    }
}

void X11InputTap::askPointer() {
    pointerQuerySequence_ = xcb_query_pointer(connection_, root_).sequence;
    pointerQueryInFlight_ = true;
    motionSinceQuery_ = false;
    ++pointerQueries_;
    xcb_flush(connection_);
}

bool X11InputTap::readPointerReply() {
    void* answer = nullptr;
    xcb_generic_error_t* rawError = nullptr;
    if (!xcb_poll_for_reply(connection_, pointerQuerySequence_, &answer, &rawError))
        return false;
    pointerQueryInFlight_ = false;
    XcbPtr<xcb_query_pointer_reply_t> reply(static_cast<xcb_query_pointer_reply_t*>(answer));
    XcbPtr<xcb_generic_error_t> error(rawError);
    // On another screen of the display the position is not on our root.
    if (reply && reply->same_screen && sink_)
        sink_->pointerMoved(reply->root_x / pixelRatio_, reply->root_y / pixelRatio_);
    return true;
}

}  // namespace tesk
