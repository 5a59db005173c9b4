#include "context/CalendarMonitor.h"

#include <algorithm>

namespace tesk {

CalendarMonitor::CalendarMonitor(CalendarSources& sources, const DefaultsStore& defaults,
                                 const Clock& clock)
    : sources_(sources), defaults_(defaults), clock_(clock) {}

const CalendarSummary& CalendarMonitor::sample() {
    if (!sources_.hasSources())
        return summary_;
    includeTitles_ = defaults_.boolValue(titlesKey).value_or(false);

    const QDateTime now = clock_.now().toLocalTime();
    const QDateTime dayStart = now.date().startOfDay();
    const QDateTime dayEnd = now.date().addDays(1).startOfDay();
    if (!dayStart.isValid() || !dayEnd.isValid())
        return summary_;

    const std::vector<CalendarOccurrence>& events = eventsOfDay(dayStart, dayEnd);
    CalendarSummary summary;
    summary.eventsToday = int(events.size());
    const auto next = std::find_if(events.begin(), events.end(),
                                   [&](const auto& event) { return event.start > now; });
    if (next != events.end()) {
        summary.nextEventStart = next->start;
        if (includeTitles_)
            summary.nextEventTitle = next->title;
        summary.minutesUntilNext = int(now.secsTo(next->start) / 60);
    }
    summary_ = summary;
    return summary_;
}

const std::vector<CalendarOccurrence>& CalendarMonitor::eventsOfDay(const QDateTime& start,
                                                                    const QDateTime& end) {
    std::vector<std::shared_ptr<const CalendarReading>> readings = sources_.readings();
    if (day_.start == start && day_.end == end && day_.readings == readings)
        return day_.events;

    std::vector<CalendarOccurrence> events;
    for (const auto& reading : readings) {
        // A reading of another day waits for its source's new one.
        if (reading->from > start || reading->to < end)
            continue;
        for (const CalendarOccurrence& event : reading->occurrences) {
            if (!event.allDay && event.start < end && (event.end > start || event.start >= start))
                events.push_back(event);
        }
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    day_ = {start, end, std::move(readings), std::move(events)};
    return day_.events;
}

}  // namespace tesk
