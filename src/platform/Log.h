#pragma once

#include <QString>

namespace tesk {

// Diagnostic lines go to stderr, each starting with "[Vimo] ".
void logLine(const QString& message);

// Tests capture the lines instead of printing them.
using LogSink = void (*)(const QString& line);
void setLogSink(LogSink sink);

}  // namespace tesk
