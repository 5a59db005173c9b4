/*
 * Counts calendar to-dos due before tomorrow, as overdue or due today, across the readings of
 * every source, and lists the earliest titles.
 */
#include "context/RemindersMonitor.h"

#include <algorithm>

namespace tesk {

RemindersMonitor::RemindersMonitor(CalendarSources& sources, const Clock& clock)
    : sources_(sources), clock_(clock) {}

std::optional<RemindersSummary> RemindersMonitor::sample() {
    if (!sources_.hasSources())
        return std::nullopt;
    const QDateTime now = clock_.now().toLocalTime();
    const QDateTime dayStart = now.date().startOfDay();
    const QDateTime tomorrowStart = now.date().addDays(1).startOfDay();

    std::vector<CalendarTask> due;
    for (const auto& reading : sources_.readings()) {
        for (const CalendarTask& task : reading->tasks) {
            // To-dos without a due time never count.
            if (task.due && *task.due < tomorrowStart)
                due.push_back(task);
        }
    }
    // Stable, so equal due times keep their source order.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return *a.due < *b.due; });

    RemindersSummary summary;
    for (const CalendarTask& task : due) {
        if (*task.due < dayStart)
            ++summary.overdue;
        else
            ++summary.dueToday;
    }
    // An empty title still takes one of the maxTitles slots, so fewer titles may be listed than
    // tasks are due.
    for (std::size_t i = 0; i < due.size() && i < std::size_t(maxTitles); ++i) {
        if (!due[i].title.isEmpty())
            summary.topTitles.append(due[i].title);
    }
    summary.updated = now;
    return summary;
}

}  // namespace tesk
