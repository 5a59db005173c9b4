#pragma once

namespace tesk {

// The whole program: arguments, the display check, one instance per session,
// the shell and its event loop. Returns the exit code.
int runApplication(int argc, char** argv);

}  // namespace tesk
