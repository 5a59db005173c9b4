#include "model/AppState.h"

#include <cmath>
#include <numbers>

namespace tesk {

AppState::AppState(QDateTime now, QObject* parent) : QObject(parent), now_(std::move(now)) {}

std::optional<AppUsage> AppState::topApp() const {
    if (rankedApps_.empty())
        return std::nullopt;
    return rankedApps_.front();
}

double AppState::moodFraction() const {
    if (solar_.sunrise)
        return solar_.daylightFraction;
    const int hour = now_.toLocalTime().time().hour();
    const double value = std::sin((hour - 6) / 12.0 * std::numbers::pi);
    return value < 0 ? 0 : value;
}

}  // namespace tesk
