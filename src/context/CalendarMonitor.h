#pragma once

#include "context/CalendarSources.h"
#include "model/MonitorRecords.h"
#include "platform/DefaultsStore.h"
#include "seams/Clock.h"

namespace tesk {

// Today's timed events from the user's calendar sources: how many overlap
// today and which one starts next.
class CalendarMonitor {
public:
    // Event titles reach the wallpaper only when this boolean is true.
    static inline const QString titlesKey = QStringLiteral("vimo.calendar.titles");

    CalendarMonitor(CalendarSources& sources, const DefaultsStore& defaults, const Clock& clock);

    // True when at least one calendar source is configured.
    bool hasAccess() const { return sources_.hasSources(); }

    // Recounts today from the sources' finished readings; never waits for a
    // read, a fetch or an expansion. Without any source the summary keeps its
    // last value.
    const CalendarSummary& sample();

    const CalendarSummary& summary() const { return summary_; }
    bool includeTitles() const { return includeTitles_; }

private:
    // Today's timed events, sorted by start, for one set of readings and one
    // day; kept for the day's later samples.
    struct Day {
        QDateTime start;
        QDateTime end;
        std::vector<std::shared_ptr<const CalendarReading>> readings;
        std::vector<CalendarOccurrence> events;
    };
    const std::vector<CalendarOccurrence>& eventsOfDay(const QDateTime& start,
                                                       const QDateTime& end);

    CalendarSources& sources_;
    const DefaultsStore& defaults_;
    const Clock& clock_;
    CalendarSummary summary_;
    bool includeTitles_ = false;
    Day day_;
};

}  // namespace tesk
