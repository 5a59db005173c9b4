#pragma once

#include "seams/IdleSource.h"

struct _XDisplay;

namespace tesk {

// Seconds since the last input from the X server's screen-saver extension.
// Without an X connection or the extension it reports 0 (never idle) and
// says so once.
class X11IdleSource final : public IdleSource {
public:
    explicit X11IdleSource(const char* displayName = nullptr);
    ~X11IdleSource() override;
    X11IdleSource(const X11IdleSource&) = delete;
    X11IdleSource& operator=(const X11IdleSource&) = delete;

    double secondsSinceLastInput() override;
    bool isAvailable() const { return display_ != nullptr && hasExtension_; }

private:
    _XDisplay* display_ = nullptr;
    bool hasExtension_ = false;
};

}  // namespace tesk
