#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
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
    static std::shared_ptr<const ICalDocument> parse(const QByteArray& text, QString* error);
    ~ICalDocument();
    ICalDocument(const ICalDocument&) = delete;
    ICalDocument& operator=(const ICalDocument&) = delete;

    // Every instance that overlaps [from, to), in file order, each recurring
    // event's instances in time order: RRULE and RDATE expanded, EXDATE left
    // out, instances moved or changed by a RECURRENCE-ID component replaced
    // by that component, cancelled events and instances left out. An event
    // without length counts when it starts inside the window.
    std::vector<CalendarOccurrence> occurrences(const QDateTime& from, const QDateTime& to) const;

    // The open to-dos, in file order.
    std::vector<CalendarTask> openTasks() const;

private:
    explicit ICalDocument(icalcomponent_impl* root);

    icalcomponent_impl* root_;
    std::vector<icalcomponent_impl*> calendars_;
};

}  // namespace tesk
