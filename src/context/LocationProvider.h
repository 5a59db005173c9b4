#pragma once

#include "context/Coordinate.h"

#include <QObject>
#include <functional>

namespace tesk {

// A source of the machine's rough position. Fixes arrive asynchronously, on
// the main thread, through the callback; a source that cannot locate the
// machine simply never calls it.
class LocationProvider : public QObject {
    Q_OBJECT
public:
    using FixHandler = std::function<void(const Coordinate&)>;
    using QObject::QObject;

    void setFixHandler(FixHandler handler) { onFix_ = std::move(handler); }
    // Starts locating; fixes keep coming while the position changes.
    virtual void start() = 0;
    virtual void stop() = 0;

protected:
    // Drops coordinates that are out of range.
    void deliver(const Coordinate& fix);

private:
    FixHandler onFix_;
};

}  // namespace tesk
