#pragma once

#include "context/CalendarSources.h"
#include "model/ContextRecords.h"
#include "seams/Clock.h"

#include <optional>

namespace tesk {

// Open to-dos (VTODO) of the user's calendar sources that are due today or
// overdue.
class RemindersMonitor {
public:
    static constexpr int maxTitles = 3;

    RemindersMonitor(CalendarSources& sources, const Clock& clock);

    // True when at least one calendar source is configured.
    bool hasAccess() const { return sources_.hasSources(); }

    // nullopt without any source: the snapshot keeps its reminders. Never
    // waits for the network.
    std::optional<RemindersSummary> sample();

private:
    CalendarSources& sources_;
    const Clock& clock_;
};

}  // namespace tesk
