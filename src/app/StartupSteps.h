#pragma once

namespace tesk {

// Notes a step of the start-up in the tesk.app debug detail with the
// milliseconds since the first step, e.g. QT_LOGGING_RULES="tesk.app.debug=true".
void noteStartupStep(const char* step);

}  // namespace tesk
