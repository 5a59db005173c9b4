#include "preferences/CountdownRules.h"

#include <algorithm>

namespace tesk {

namespace {

QDateTime occurrence(const QDateTime& first, CountdownRecurrence recurrence, int k) {
    switch (recurrence) {
        case CountdownRecurrence::weekly:
            return first.addDays(qint64(7) * k);
        case CountdownRecurrence::monthly:
            return first.addMonths(k);
        case CountdownRecurrence::yearly:
            return first.addYears(k);
        case CountdownRecurrence::none:
            break;
    }
    return first;
}

// An occurrence index whose date still lies on an earlier day than `today`,
// so the search can start there instead of at the first date.
int occurrenceBefore(const QDate& first, const QDate& today, CountdownRecurrence recurrence) {
    qint64 steps = 0;
    switch (recurrence) {
        case CountdownRecurrence::weekly:
            steps = first.daysTo(today) / 7 - 1;
            break;
        case CountdownRecurrence::monthly:
            steps = qint64(today.year() - first.year()) * 12 + today.month() - first.month() - 1;
            break;
        case CountdownRecurrence::yearly:
            steps = qint64(today.year()) - first.year() - 1;
            break;
        case CountdownRecurrence::none:
            break;
    }
    return int(std::clamp<qint64>(steps, 0, maxCountdownSteps));
}

}  // namespace

QDateTime effectiveDate(const CountdownEvent& event, const QDateTime& now) {
    if (event.recurrence == CountdownRecurrence::none || !event.date.isValid() || !now.isValid()) {
        return event.date;
    }
    const QDateTime first = event.date.toLocalTime();
    const QDate today = now.toLocalTime().date();
    const QDateTime todayStart = today.startOfDay();

    int k = occurrenceBefore(first.date(), today, event.recurrence);
    QDateTime d = occurrence(first, event.recurrence, k);
    if (!d.isValid()) {
        k = 0;
        d = first;
    }
    while (d < todayStart && k < maxCountdownSteps) {
        const QDateTime next = occurrence(first, event.recurrence, k + 1);
        if (!next.isValid())
            break;
        d = next;
        ++k;
    }
    return d;
}

bool isCountingDown(const QDateTime& effective, const QDateTime& now) {
    return effective.isValid() && effective > now.addSecs(-86400);
}

std::vector<DueCountdown> dueCountdowns(const std::vector<CountdownEvent>& events,
                                        const QDateTime& now, std::size_t limit) {
    std::vector<DueCountdown> due;
    for (const CountdownEvent& event : events) {
        QDateTime effective = effectiveDate(event, now);
        if (isCountingDown(effective, now))
            due.push_back({event, std::move(effective)});
    }
    std::stable_sort(due.begin(), due.end(), [](const DueCountdown& a, const DueCountdown& b) {
        return a.effective < b.effective;
    });
    if (due.size() > limit)
        due.resize(limit);
    return due;
}

}  // namespace tesk
