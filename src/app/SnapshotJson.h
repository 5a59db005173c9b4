#pragma once

#include "model/AppState.h"

#include <QJsonObject>

namespace tesk {

// The whole snapshot as JSON: every field of AppState under its own name,
// absent values as null, dates as ISO 8601 with their UTC offset.
QJsonObject snapshotToJson(const AppState& state);

}  // namespace tesk
