#pragma once

#include <functional>

namespace tesk::test {

// Lets the event loop run until `condition` holds or `timeoutMs` passed; true
// when it held. The default is generous: a loaded machine may be slow, and
// only a failing test waits that long.
bool eventually(const std::function<bool()>& condition, int timeoutMs = 30000);

// Lets the event loop run for `milliseconds`.
void runEventsFor(int milliseconds);

}  // namespace tesk::test
