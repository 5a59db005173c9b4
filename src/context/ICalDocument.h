#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct icalcomponent_impl;

namespace tesk {

// One instance of an event, recurring or not.
struct CalendarOccurrence {
    QDateTime start;  // local time
    QDateTime end;    // equal to start for an event without length
    bool allDay = false;
    QString title;

    friend bool operator==(const CalendarOccurrence&, const CalendarOccurrence&) = default;
};

// A to-do that is neither completed nor cancelled.
struct CalendarTask {
    QString title;
    // A due date without a time falls due at the start of that day.
    std::optional<QDateTime> due;

    friend bool operator==(const CalendarTask&, const CalendarTask&) = default;
};

// Bounds on the work of reading one source: a hostile or broken calendar
// costs at most these, and what lies within them is still shown.
struct CalendarLimits {
    // Candidate instances one event may cost (rule steps walked or instances
    // yielded); an event beyond it keeps only its first instance.
    qint64 maxInstancesPerEvent = 20000;
    // Candidate instances of all events of a source together.
    qint64 maxInstancesPerSource = 200000;
    // Open to-dos kept of a source: the ones due first.
    qint64 maxTasksPerSource = 1000;
    // Components nested deeper than this are left out before parsing.
    int maxNesting = 64;
    // Time one expansion may take, on `monotonicNow`.
    // Generous: it runs on a worker, and a loaded machine must not cut a
    // busy but sane calendar.
    std::chrono::milliseconds budget{2000};
    std::function<std::chrono::steady_clock::time_point()> monotonicNow = [] {
        return std::chrono::steady_clock::now();
    };
};

// Which bound cut a reading short; the first one met.
enum class CalendarBound { none, nesting, eventInstances, sourceInstances, time, tasks };

// The instances of one document in one window, and what it cost.
struct CalendarExpansion {
    std::vector<CalendarOccurrence> occurrences;
    qint64 examined = 0;  // candidate instances walked, over all events
    CalendarBound bound = CalendarBound::none;
};

// The parsed text of one iCalendar source (one or more VCALENDAR objects).
//
// Times with a TZID are placed with the file's VTIMEZONE, else with the zone
// of that name libical or Qt knows (IANA or Windows names); times without a
// zone ("floating") and dates are read in the local time zone. A document may
// be parsed on one thread and read on another, by one thread at a time (libical
// keeps iterators inside its components).
class ICalDocument {
public:
    // Null, with `error` set, when `text` holds no VCALENDAR object.
    // Components nested deeper than `maxNesting` are dropped first (libical
    // frees components recursively), which `nestingCut()` then tells.
    static std::shared_ptr<const ICalDocument> parse(const QByteArray& text, QString* error,
                                                     int maxNesting = CalendarLimits{}.maxNesting);
    ~ICalDocument();
    ICalDocument(const ICalDocument&) = delete;
    ICalDocument& operator=(const ICalDocument&) = delete;

    // Every instance that overlaps [from, to), in file order, each recurring
    // event's instances in time order: RRULE and RDATE expanded, EXDATE left
    // out, instances moved or changed by a RECURRENCE-ID component replaced
    // by that component, cancelled events and instances left out. An event
    // without length counts when it starts inside the window.
    std::vector<CalendarOccurrence> occurrences(const QDateTime& from, const QDateTime& to) const;

    // The same within `limits`: rules are walked only near the window, and an
    // event or the whole document stops at its bound, which is reported.
    CalendarExpansion expand(const QDateTime& from, const QDateTime& to,
                             const CalendarLimits& limits) const;

    bool nestingCut() const { return nestingCut_; }

    // The open to-dos, in file order. Of more than `limit`, the `limit` due
    // first are kept (those without a due date last) and `cut` is set.
    std::vector<CalendarTask> openTasks(qint64 limit = CalendarLimits{}.maxTasksPerSource,
                                        bool* cut = nullptr) const;

private:
    explicit ICalDocument(icalcomponent_impl* root);

    icalcomponent_impl* root_;
    bool nestingCut_ = false;
    std::vector<icalcomponent_impl*> calendars_;
};

}  // namespace tesk
