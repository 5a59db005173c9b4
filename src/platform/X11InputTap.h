#pragma once

#include "seams/InputTap.h"

#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

namespace tesk {

// Raw key, button and motion events of every input device, from the X
// server's XInput 2 extension, on the root window of its own connection. Raw
// events reach listeners whatever window has the focus or a grab, and carry
// nothing of what is typed beyond a key code, which is never kept.
//
// Raw motion carries device deltas, not positions: each motion asks the
// server for the pointer position, with at most one such question in flight;
// motion that arrives meanwhile is answered by the next question. Positions
// are divided by the pixel ratio to give logical points.
class X11InputTap final : public InputTap {
public:
    // An empty `displayName` means $DISPLAY.
    explicit X11InputTap(const QString& displayName = {}, double pixelRatio = 1.0);
    ~X11InputTap() override;
    X11InputTap(const X11InputTap&) = delete;
    X11InputTap& operator=(const X11InputTap&) = delete;

    // False without an X display or without XInput 2.1; a later call tries again.
    bool start(InputSink& sink) override;

    // Why a tap on `displayName` cannot start now, in words; empty when it
    // can. Opens and closes a connection of its own: any thread.
    static QString whyItCannotStart(const QString& displayName = {});

    // Device pixels per logical point of the screens (1 unless scaled).
    void setPixelRatio(double ratio);

    // Raw motion events and pointer-position questions so far.
    std::uint64_t motionEvents() const { return motionEvents_; }
    std::uint64_t pointerQueries() const { return pointerQueries_; }
    bool isPointerQueryInFlight() const { return pointerQueryInFlight_; }

private:
    bool connectToDisplay(QString* why = nullptr);
    void disconnect();
    void readEvents();
    bool readPointerReply();
    // One event as the server sent it.
    void handle(const std::uint8_t* event);
    void askPointer();

    QString displayName_;
    double pixelRatio_;
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint8_t inputOpcode_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    static constexpr int kPaceMs = 16;
    QTimer pace_;
    InputSink* sink_ = nullptr;
    bool pointerQueryInFlight_ = false;
    unsigned int pointerQuerySequence_ = 0;
    bool motionSinceQuery_ = false;
    std::uint64_t motionEvents_ = 0;
    std::uint64_t pointerQueries_ = 0;
    bool toldLost_ = false;
};

}  // namespace tesk
