#pragma once

namespace tesk {

class IdleSource {
public:
    virtual ~IdleSource() = default;
    // Seconds since the last input event of any kind.
    virtual double secondsSinceLastInput() = 0;
};

}  // namespace tesk
