#pragma once

#include "preferences/CountdownEvent.h"

#include <QDateTime>
#include <QString>

namespace tesk {

// The countdown chip: the title and how far off its effective date is
// (" · done", " · tomorrow", " · 12 days", " · today!", " · now", " · in 5m",
// " · in 3h"), counted in local calendar days.
QString countdownText(const CountdownEvent& event, const QDateTime& effective,
                      const QDateTime& now);
// The same with the effective date worked out from `now`.
QString countdownText(const CountdownEvent& event, const QDateTime& now);

}  // namespace tesk
