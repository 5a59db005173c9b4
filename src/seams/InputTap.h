#pragma once

namespace tesk {

// Receives raw input events, on the main thread. Only that an event happened
// and where the pointer is reach it, never what is typed.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void keyPressed() = 0;
    virtual void buttonPressed(int button) = 0;  // X11 numbering: 1 left, 3 right, 4 to 7 the wheel
    virtual void pointerMoved(double x, double y) = 0;
};

// Delivers raw input events to a sink (XInput 2 on X11). `start` returns
// false when no event source can be opened now; it is tried again later.
class InputTap {
public:
    virtual ~InputTap() = default;
    virtual bool start(InputSink& sink) = 0;
};

}  // namespace tesk
