#pragma once

#include "app/CommandLine.h"

namespace tesk {

// `tesk endpoints [add ... | test ID | remove ID]`: lists, adds, calls once
// or removes the user's own JSON endpoints, which live in the system keyring
// as one list, then tells a running Tesk to read them anew. A header's value
// is never printed. 0 when done; 1 with a message on stderr when it could
// not be.
int runEndpointsCommand(const CommandLine& command);

}  // namespace tesk
