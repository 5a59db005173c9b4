#pragma once

namespace tesk {

// Whether the screen is out of sight (blanked, switched off or locked), so
// that what is drawn on it can slow down.
class ScreenRest {
public:
    virtual ~ScreenRest() = default;
    virtual bool isResting() = 0;
};

}  // namespace tesk
