#pragma once

#include <QString>

namespace tesk {

// What the session answered when asked whether Tesk can use one of its
// services.
struct AccessAnswer {
    enum class Status {
        granted,  // usable
        limited,  // usable, but it sees less than it could
        denied,   // there, but it refuses Tesk (or the user switched it off)
        locked,   // there, but locked until the user unlocks it
        absent,   // not installed, not running or not answering
    };
    Status status = Status::absent;
    // Why, in words a user understands; may be empty when granted.
    QString reason;

    friend bool operator==(const AccessAnswer&, const AccessAnswer&) = default;
};

// Asks the session whether raw input can be read, whether the location
// service lets Tesk locate the machine, and whether the system keyring is
// there and open. Each call may block for seconds (a new display connection,
// bus round trips, a service started on demand): worker threads only. Calls
// may come from several threads at once.
class AccessProbe {
public:
    virtual ~AccessProbe() = default;
    virtual AccessAnswer rawInput() = 0;
    virtual AccessAnswer location() = 0;
    virtual AccessAnswer keyring() = 0;
};

}  // namespace tesk
