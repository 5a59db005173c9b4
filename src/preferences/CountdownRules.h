#pragma once

#include "preferences/CountdownEvent.h"

#include <QDateTime>
#include <cstddef>
#include <vector>

namespace tesk {

// Most occurrences a recurring event is rolled forward by; an older event
// may still lie in the past after that many.
inline constexpr int maxCountdownSteps = 1000;

// The occurrence to count down to, in local time: for a one-off event its
// date; for a recurring one the first occurrence that is not before the
// start of the local day of `now` (so earlier today stays today's until
// midnight). Occurrence k is the first date plus k weeks, months or years,
// so a monthly event on the 31st keeps falling on the last day of shorter
// months without drifting.
QDateTime effectiveDate(const CountdownEvent& event, const QDateTime& now);

// Shown until a day after its effective date.
bool isCountingDown(const QDateTime& effective, const QDateTime& now);

struct DueCountdown {
    CountdownEvent event;
    QDateTime effective;
};
// The events still counting down, soonest effective date first (ties keep
// list order), at most `limit` of them.
std::vector<DueCountdown> dueCountdowns(const std::vector<CountdownEvent>& events,
                                        const QDateTime& now, std::size_t limit = 6);

}  // namespace tesk
