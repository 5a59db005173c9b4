/*
 * Parses iCalendar text with libical and expands it into the event occurrences within a time
 * window, and into a list of open tasks. parse strips a byte-order mark and too deeply nested
 * components before libical sees the text; the document keeps the VCALENDAR components it found.
 * expand first gathers, per UID, the instances replaced by RECURRENCE-ID components. It then turns
 * each event's DTSTART, RRULEs and RDATEs into candidates, drops duplicates, EXDATEs and replaced
 * instances, and keeps those that overlap the window. One Spending object per expansion caps the
 * work per event, per document and in time, and records the first bound met.
 */
#include "context/ICalDocument.h"

#include <libical/ical.h>
#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QTimeZone>
#include <algorithm>
#include <mutex>
#include <numeric>

namespace tesk {

// Gives texts produced outside the class the translation context ICalDocument.
struct ICalDocumentText {
    Q_DECLARE_TR_FUNCTIONS(ICalDocument)
};

namespace {

// libical's errors are made non-fatal once per process, with a thread-safe once flag, so malformed
// input does not end the program.
void configureLibicalOnce() {
    static std::once_flag once;
    std::call_once(once, [] { icalerror_set_errors_are_fatal(0); });
}

// A null C string from libical becomes a null QString.
QString text(const char* value) {
    return value ? QString::fromUtf8(value) : QString();
}

// libical keeps one iterator inside each component; collecting first keeps
// nested lookups from disturbing a loop.
std::vector<icalcomponent*> children(icalcomponent* parent, icalcomponent_kind kind) {
    // Collected into a vector before use, so the caller's loops do not share the component's
    // single iterator.
    std::vector<icalcomponent*> found;
    for (icalcompiter it = icalcomponent_begin_component(parent, kind);
         icalcompiter_deref(&it) != nullptr; icalcompiter_next(&it))
        found.push_back(icalcompiter_deref(&it));
    return found;
}

std::vector<icalproperty*> properties(icalcomponent* component, icalproperty_kind kind) {
    std::vector<icalproperty*> found;
    for (icalproperty* p = icalcomponent_get_first_property(component, kind); p;
         p = icalcomponent_get_next_property(component, kind))
        found.push_back(p);
    return found;
}

icalproperty* property(icalcomponent* component, icalproperty_kind kind) {
    return icalcomponent_get_first_property(component, kind);
}

bool usable(const icaltimetype& t) {
    return !icaltime_is_null_time(t) && icaltime_is_valid_time(t);
}

// Where the wall-clock times of one property lie on the time line. With
// neither member set the time is floating and read in the local time zone.
struct Zone {
    icaltimezone* ical = nullptr;
    QTimeZone qt;
};

// Looks for a VTIMEZONE with this TZID in the component and then in each enclosing one, so a zone
// defined at calendar level serves all of its events.
icaltimezone* zoneOfFile(icalcomponent* component, const char* tzid) {
    for (icalcomponent* c = component; c; c = icalcomponent_get_parent(c)) {
        if (icaltimezone* zone = icalcomponent_get_timezone(c, tzid))
            return zone;
    }
    return nullptr;
}

// Tries, in order: UTC values, a missing or empty TZID (floating, an empty Zone), a VTIMEZONE in
// the file, libical's built-in zones by TZID and by name, Qt's zone with that id, and a Windows
// zone name mapped to its default IANA id. An unknown TZID falls back to floating.
Zone zoneOf(icalproperty* prop, const icaltimetype& value, icalcomponent* owner) {
    if (icaltime_is_utc(value))
        return {icaltimezone_get_utc_timezone(), {}};
    icalparameter* parameter = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER);
    const char* tzid = parameter ? icalparameter_get_tzid(parameter) : nullptr;
    if (!tzid || !*tzid)
        return {};
    if (icaltimezone* zone = zoneOfFile(owner, tzid))
        return {zone, {}};
    if (icaltimezone* zone = icaltimezone_get_builtin_timezone_from_tzid(tzid))
        return {zone, {}};
    if (icaltimezone* zone = icaltimezone_get_builtin_timezone(tzid))
        return {zone, {}};
    const QByteArray id(tzid);
    if (QTimeZone::isTimeZoneIdAvailable(id))
        return {nullptr, QTimeZone(id)};
    const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(id);
    if (!iana.isEmpty())
        return {nullptr, QTimeZone(iana)};
    return {};
}

QDate dateOf(const icaltimetype& t) {
    return QDate(t.year, t.month, t.day);
}

// All-day values start at local midnight of their date. Seconds are clamped to 59, so a leap
// second such as 23:59:60 reads as 23:59:59 instead of giving an invalid QTime.
QDateTime toDateTime(const icaltimetype& t, const Zone& zone) {
    if (t.is_date)
        return dateOf(t).startOfDay();
    if (zone.ical)
        return QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(t, zone.ical));
    const QTime time(t.hour, t.minute, std::min(t.second, 59));
    // Times in a Qt zone are converted to local time, matching what the libical branch returns.
    if (zone.qt.isValid())
        return QDateTime(dateOf(t), time, zone.qt).toLocalTime();
    return QDateTime(dateOf(t), time);
}

// The wall-clock time of `instant` in `zone`, for starting a rule near it.
icaltimetype wallTime(const QDateTime& instant, const Zone& zone, bool isDate) {
    if (zone.ical)
        return icaltime_from_timet_with_zone(instant.toSecsSinceEpoch(), isDate, zone.ical);
    // Without a libical zone, the instant is shown in the Qt zone or in local time and its fields
    // are copied, leaving the result without a zone.
    const QDateTime wall = zone.qt.isValid() ? instant.toTimeZone(zone.qt) : instant.toLocalTime();
    icaltimetype t = icaltime_null_time();
    t.year = wall.date().year();
    t.month = wall.date().month();
    t.day = wall.date().day();
    if (isDate) {
        t.is_date = 1;
    } else {
        t.hour = wall.time().hour();
        t.minute = wall.time().minute();
        t.second = wall.time().second();
    }
    return t;
}

// Instances named by EXDATE or by RECURRENCE-ID: by start, or by date for
// dates without a time.
struct InstanceSet {
    QSet<qint64> starts;
    QSet<QDate> dates;

    // Date-only entries match any instance on that date. Timed ones are keyed by absolute start in
    // milliseconds, so the same instant written in two zones still matches.
    void add(icalproperty* prop, const icaltimetype& t, icalcomponent* owner) {
        if (!usable(t))
            return;
        if (t.is_date)
            dates.insert(dateOf(t));
        else
            starts.insert(toDateTime(t, zoneOf(prop, t, owner)).toMSecsSinceEpoch());
    }
    bool contains(const icaltimetype& wall, const QDateTime& start) const {
        return starts.contains(start.toMSecsSinceEpoch()) || dates.contains(dateOf(wall));
    }
};

struct Window {
    QDateTime from;
    QDateTime to;
};

// The window is half-open: an event ending exactly at window.from is left out. A zero-length event
// counts when it starts inside the window; e.g. start equal to end equal to window.from is kept.
bool overlaps(const QDateTime& start, const QDateTime& end, const Window& window) {
    if (start >= window.to)
        return false;
    return end > window.from || (end == start && start >= window.from);
}

bool isCancelled(icalcomponent* component) {
    return icalcomponent_get_status(component) == ICAL_STATUS_CANCELLED;
}

// One candidate start of an event. RDATE periods bring their own length.
struct Candidate {
    icaltimetype wall;
    Zone zone;
    std::optional<qint64> seconds;
};

// An event's length: seconds for timed events, whole days for all-day ones.
qint64 lengthOf(icalcomponent* event, const icaltimetype& start, const QDateTime& startTime) {
    // Without DTEND or DURATION, an all-day event lasts one day and a timed one has no length.
    qint64 length = start.is_date ? 1 : 0;
    if (icalproperty* endProp = property(event, ICAL_DTEND_PROPERTY)) {
        const icaltimetype end = icalproperty_get_dtend(endProp);
        if (usable(end)) {
            length = start.is_date ? dateOf(start).daysTo(dateOf(end))
                                   : startTime.secsTo(toDateTime(end, zoneOf(endProp, end, event)));
        }
    } else if (icalproperty* durationProp = property(event, ICAL_DURATION_PROPERTY)) {
        const int seconds = icaldurationtype_as_int(icalproperty_get_duration(durationProp));
        // A DURATION on an all-day event is cut to whole days; e.g. 36 hours gives 1. The result
        // is at least one day for all-day events and never negative for timed ones.
        length = start.is_date ? seconds / 86400 : seconds;
    }
    return start.is_date ? std::max<qint64>(length, 1) : std::max<qint64>(length, 0);
}

// What one expansion may still spend; the first bound met is kept.
class Spending {
public:
    // The deadline is fixed when the object is built, from the clock in the limits, so the budget
    // covers the whole expansion.
    explicit Spending(const CalendarLimits& limits)
        : limits_(limits), deadline_(limits.monotonicNow() + limits.budget) {}

    // False once the whole document must stop: its own cap or the time.
    bool startEvent() {
        // Each event starts with a fresh count; the clock is read here once per event.
        eventSpent_ = 0;
        if (!stopped_ && limits_.monotonicNow() >= deadline_)
            stop(CalendarBound::time);
        return !stopped_;
    }
    // Whether the current event may still spend `count` candidates.
    bool affords(qint64 count) const { return eventSpent_ + count <= limits_.maxInstancesPerEvent; }
    // Charges `count` candidates; false when the event (or everything) must stop.
    bool charge(qint64 count) {
        eventSpent_ += count;
        examined_ += count;
        // The source cap stops everything, while the event cap stops only the current event. The
        // clock is read only on every 256th charge.
        if (examined_ > limits_.maxInstancesPerSource)
            return stop(CalendarBound::sourceInstances);
        if (eventSpent_ > limits_.maxInstancesPerEvent) {
            meet(CalendarBound::eventInstances);
            return false;
        }
        if (++charges_ % 256 == 0 && limits_.monotonicNow() >= deadline_)
            return stop(CalendarBound::time);
        return true;
    }
    // Only the first bound met is recorded; later ones are ignored.
    void meet(CalendarBound bound) {
        if (bound_ == CalendarBound::none)
            bound_ = bound;
    }
    bool stopped() const { return stopped_; }
    qint64 examined() const { return examined_; }
    CalendarBound bound() const { return bound_; }

private:
    bool stop(CalendarBound bound) {
        meet(bound);
        stopped_ = true;
        return false;
    }

    const CalendarLimits& limits_;
    std::chrono::steady_clock::time_point deadline_;
    qint64 eventSpent_ = 0;
    qint64 examined_ = 0;
    qint64 charges_ = 0;
    CalendarBound bound_ = CalendarBound::none;
    bool stopped_ = false;
};

// Wall-clock arithmetic, free of any zone's rules, as libical steps a rule.
QDateTime wallClock(const icaltimetype& t) {
    // UTC serves only as a zone without daylight-saving jumps, so the difference between two wall
    // times is plain seconds.
    return QDateTime(dateOf(t), QTime(t.hour, t.minute, std::min(t.second, 59)), QTimeZone::utc());
}

icaltimetype withWallClock(icaltimetype t, const QDateTime& wall) {
    t.year = wall.date().year();
    t.month = wall.date().month();
    t.day = wall.date().day();
    t.hour = wall.time().hour();
    t.minute = wall.time().minute();
    t.second = wall.time().second();
    return t;
}

// A lower bound on one rule step in seconds: months count as 28 days and years as 365, times
// INTERVAL (at least 1). E.g. FREQ=WEEKLY;INTERVAL=2 gives 1209600.
qint64 stepSeconds(const icalrecurrencetype& rule) {
    constexpr qint64 day = 86400;
    qint64 unit = day;
    switch (rule.freq) {
        case ICAL_SECONDLY_RECURRENCE:
            unit = 1;
            break;
        case ICAL_MINUTELY_RECURRENCE:
            unit = 60;
            break;
        case ICAL_HOURLY_RECURRENCE:
            unit = 3600;
            break;
        case ICAL_WEEKLY_RECURRENCE:
            unit = 7 * day;
            break;
        case ICAL_MONTHLY_RECURRENCE:
            unit = 28 * day;
            break;
        case ICAL_YEARLY_RECURRENCE:
            unit = 365 * day;
            break;
        default:
            break;
    }
    return unit * std::max<qint64>(rule.interval, 1);
}

bool hasTimeOfDayParts(const icalrecurrencetype& rule) {
    // libical ends each BY-list with ICAL_RECURRENCE_ARRAY_MAX, so that value in the first slot
    // means the part is absent.
    return rule.by_hour[0] != ICAL_RECURRENCE_ARRAY_MAX ||
           rule.by_minute[0] != ICAL_RECURRENCE_ARRAY_MAX ||
           rule.by_second[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

// A rule finer than a day restarted at its last step before `near`: the same
// instances from there on. libical's own restart does not keep the interval's
// phase, and one with hour, minute or second parts would not keep the phase
// either, so those walk from DTSTART.
icaltimetype rebasedStart(const icalrecurrencetype& rule, const icaltimetype& dtstart,
                          const icaltimetype& near) {
    // Counted rules also walk from DTSTART, because COUNT counts from there. Example:
    // FREQ=HOURLY;INTERVAL=5 from 00:00 with near at 13:30 gives 48600 s ahead and a step of 18000
    // s, so the walk restarts at 10:00, itself an instance.
    const bool fine = rule.freq >= ICAL_SECONDLY_RECURRENCE && rule.freq <= ICAL_HOURLY_RECURRENCE;
    if (!fine || rule.count != 0 || hasTimeOfDayParts(rule))
        return dtstart;
    const qint64 step = stepSeconds(rule);
    const qint64 ahead = wallClock(dtstart).secsTo(wallClock(near));
    if (ahead < step)
        return dtstart;
    return withWallClock(dtstart, wallClock(dtstart).addSecs(ahead / step * step));
}

// Rule steps libical may walk from `from` to `to`: an upper bound of its work
// for a rule that yields nothing on the way.
qint64 stepsBetween(const icalrecurrencetype& rule, const icaltimetype& from,
                    const icaltimetype& to) {
    const qint64 span = wallClock(from).secsTo(wallClock(to));
    // A span of zero or less still costs one step. E.g. a DAILY rule over 10 days gives 864000 /
    // 86400 + 1 = 11.
    return span <= 0 ? 1 : span / stepSeconds(rule) + 1;
}

// The rule cut at `limit`: libical checks UNTIL between its inner steps, so a
// rule that never matches stops there instead of walking for centuries.
void cutRuleAt(icalrecurrencetype& rule, const icaltimetype& dtstart, const Zone& zone,
               const QDateTime& limit) {
    // An UNTIL already at or before the limit is kept. A UTC UNTIL is read in UTC, any other in
    // the start's zone.
    if (!icaltime_is_null_time(rule.until)) {
        const Zone untilZone =
            icaltime_is_utc(rule.until) ? Zone{icaltimezone_get_utc_timezone(), {}} : zone;
        if (toDateTime(rule.until, untilZone) <= limit)
            return;
    }
    // The new UNTIL takes DTSTART's date-only form and zone, so it compares like the instances it
    // bounds.
    rule.until = wallTime(limit, zone, dtstart.is_date);
    rule.until.zone = dtstart.zone;
}

void addRuleInstances(icalrecurrencetype rule, const icaltimetype& dtstart, const Zone& zone,
                      const QDateTime& earliest, const Window& window, Spending& spending,
                      std::vector<Candidate>& out) {
    // libical therefore stops walking at most a day after the window ends.
    cutRuleAt(rule, dtstart, zone, window.to.addDays(1));
    icaltimetype near = dtstart;
    // Only a DTSTART earlier than `earliest` needs moving; near is then the wall time of
    // `earliest` in the event's zone, tagged with DTSTART's zone.
    if (toDateTime(dtstart, zone) < earliest) {
        near = wallTime(earliest, zone, dtstart.is_date);
        near.zone = dtstart.zone;
    }
    const icaltimetype start = rebasedStart(rule, dtstart, near);
    // Rules of a day or coarser can start near the window instead of walking
    // every instance since DTSTART; libical refuses this for counted rules.
    const bool coarse = rule.freq >= ICAL_DAILY_RECURRENCE && rule.freq <= ICAL_YEARLY_RECURRENCE;
    const bool restart = coarse && rule.count == 0;
    // The whole walk is charged before iterating. A rule whose bound exceeds what the event may
    // still spend is dropped entirely and records the event bound.
    const qint64 steps = stepsBetween(rule, restart ? near : start, rule.until);
    if (!spending.affords(steps)) {
        spending.meet(CalendarBound::eventInstances);
        return;
    }
    if (!spending.charge(steps))
        return;
    icalrecur_iterator* iterator = icalrecur_iterator_new(rule, start);
    if (!iterator)
        return;
    // libical's own restart is used only when near lies after DTSTART; finer rules were already
    // rebased in `start`.
    if (restart && icaltime_compare(near, dtstart) > 0)
        icalrecur_iterator_set_start(iterator, near);
    for (qint64 yielded = 1;; ++yielded) {
        const icaltimetype t = icalrecur_iterator_next(iterator);
        if (icaltime_is_null_time(t))
            break;
        // Steps were charged up front; rules that yield more than one
        // instance per step pay for the rest.
        if (yielded > steps && !spending.charge(1))
            break;
        const QDateTime instance = toDateTime(t, zone);
        // Instances arrive in order, so the first one at or past the window end ends the rule.
        // Those before `earliest` are skipped but still paid for.
        if (instance >= window.to)
            break;
        if (instance >= earliest)
            out.push_back({t, zone, std::nullopt});
    }
    icalrecur_iterator_free(iterator);
}

void addRdates(icalcomponent* event, Spending& spending, std::vector<Candidate>& out) {
    for (icalproperty* prop : properties(event, ICAL_RDATE_PROPERTY)) {
        if (!spending.charge(1))
            return;
        const icaldatetimeperiodtype value = icalproperty_get_rdate(prop);
        // An RDATE holds either a single time or a period. A period's length comes from its end,
        // else from its duration, and is never negative.
        if (usable(value.time)) {
            out.push_back({value.time, zoneOf(prop, value.time, event), std::nullopt});
            continue;
        }
        const icalperiodtype& period = value.period;
        if (!usable(period.start))
            continue;
        const Zone zone = zoneOf(prop, period.start, event);
        const qint64 seconds =
            usable(period.end) ? toDateTime(period.start, zone).secsTo(toDateTime(period.end, zone))
                               : icaldurationtype_as_int(period.duration);
        out.push_back({period.start, zone, std::max<qint64>(seconds, 0)});
    }
}

// Adds the instances of `event` that overlap `window`. A component with a
// RECURRENCE-ID stands for one instance; a master expands its rules and
// leaves out the instances in `replaced`.
void addOccurrences(icalcomponent* event, const InstanceSet* replaced, const Window& window,
                    Spending& spending, std::vector<CalendarOccurrence>& out) {
    icalproperty* startProp = property(event, ICAL_DTSTART_PROPERTY);
    if (!startProp)
        return;
    icaltimetype dtstart = icalproperty_get_dtstart(startProp);
    if (!usable(dtstart))
        return;
    const Zone zone = zoneOf(startProp, dtstart, event);
    dtstart.zone = zone.ical;
    const bool allDay = dtstart.is_date;
    const qint64 length = lengthOf(event, dtstart, toDateTime(dtstart, zone));
    const qint64 lengthSeconds = allDay ? length * 86400 : length;

    std::vector<Candidate> candidates{{dtstart, zone, std::nullopt}};
    InstanceSet excluded;
    const bool master = property(event, ICAL_RECURRENCEID_PROPERTY) == nullptr;
    // Every rule instance starts at or after DTSTART.
    if (master && toDateTime(dtstart, zone) < window.to) {
        // A day of slack covers daylight-saving shifts and all-day dates.
        const QDateTime earliest = window.from.addSecs(-lengthSeconds).addDays(-1);
        for (icalproperty* rule : properties(event, ICAL_RRULE_PROPERTY))
            addRuleInstances(icalproperty_get_rrule(rule), dtstart, zone, earliest, window,
                             spending, candidates);
    }
    if (master) {
        addRdates(event, spending, candidates);
        for (icalproperty* exdate : properties(event, ICAL_EXDATE_PROPERTY))
            excluded.add(exdate, icalproperty_get_exdate(exdate), event);
    }

    const QString title = text(icalcomponent_get_summary(event));
    // Duplicates are found by absolute start, so an RDATE equal to DTSTART or to a rule instance
    // gives one occurrence.
    QSet<qint64> seen;
    std::vector<CalendarOccurrence> found;
    for (const Candidate& candidate : candidates) {
        const QDateTime start = toDateTime(candidate.wall, candidate.zone);
        if (!start.isValid() || seen.contains(start.toMSecsSinceEpoch()))
            continue;
        seen.insert(start.toMSecsSinceEpoch());
        if (excluded.contains(candidate.wall, start) ||
            (master && replaced && replaced->contains(candidate.wall, start)))
            continue;
        // An all-day instance without its own period ends `length` calendar days later at
        // midnight, which keeps daylight-saving days whole; all others add seconds.
        const QDateTime end = allDay && !candidate.seconds
                                  ? dateOf(candidate.wall).addDays(length).startOfDay()
                                  : start.addSecs(candidate.seconds.value_or(lengthSeconds));
        if (overlaps(start, end, window))
            found.push_back({start, end, allDay, title});
    }
    // Only this event's occurrences are sorted before being appended; the stable sort keeps
    // candidate order among equal starts.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    out.insert(out.end(), found.begin(), found.end());
}

bool startsWithName(QByteArrayView line, const char* name) {
    const qsizetype length = qsizetype(qstrlen(name));
    // Case-insensitive prefix test on raw bytes.
    return line.size() >= length && qstrnicmp(line.data(), name, length) == 0;
}

// Leaves out the lines of components nested deeper than `maxNesting`; true
// when any was left out.
bool dropDeepComponents(QByteArray& body, int maxNesting) {
    // Tracks depth line by line from BEGIN and END. A line is dropped while the depth exceeds
    // maxNesting, including the BEGIN that crosses it and the matching END. E.g. with maxNesting 2
    // and VCALENDAR > VEVENT > VALARM, everything from BEGIN:VALARM to END:VALARM is dropped.
    QByteArray kept;
    int depth = 0;
    bool cut = false;
    qsizetype lineStart = 0;
    while (lineStart < body.size()) {
        qsizetype lineEnd = body.indexOf('\n', lineStart);
        lineEnd = lineEnd < 0 ? body.size() : lineEnd + 1;
        const QByteArrayView line(body.constData() + lineStart, lineEnd - lineStart);
        const bool begins = startsWithName(line, "BEGIN:");
        const bool ends = startsWithName(line, "END:");
        if (begins)
            ++depth;
        if (depth > maxNesting)
            cut = true;
        else
            kept.append(line);
        if (ends)
            depth = std::max(depth - 1, 0);
        lineStart = lineEnd;
    }
    if (cut)
        body = kept;
    return cut;
}

}  // namespace

std::shared_ptr<const ICalDocument> ICalDocument::parse(const QByteArray& text, QString* error,
                                                        int maxNesting) {
    configureLibicalOnce();
    QByteArray body = text;
    // A UTF-8 byte-order mark is removed so that the first line starts with BEGIN:.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    const bool cut = dropDeepComponents(body, maxNesting);
    icalcomponent* root = icalparser_parse_string(body.constData());
    // The document takes ownership of libical's tree and frees it in its destructor. A tree
    // holding no VCALENDAR is reported as not being iCalendar.
    std::shared_ptr<ICalDocument> document(root ? new ICalDocument(root) : nullptr);
    if (document)
        document->nestingCut_ = cut;
    if (!document || document->calendars_.empty()) {
        if (error)
            *error = ICalDocumentText::tr("it is not an iCalendar file");
        return nullptr;
    }
    return document;
}

ICalDocument::ICalDocument(icalcomponent_impl* root) : root_(root) {
    // The root is either one VCALENDAR or an XROOT whose VCALENDAR children are taken.
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT)
        calendars_.push_back(root);
    else if (icalcomponent_isa(root) == ICAL_XROOT_COMPONENT)
        calendars_ = children(root, ICAL_VCALENDAR_COMPONENT);
}

ICalDocument::~ICalDocument() {
    icalcomponent_free(root_);
}

std::vector<CalendarOccurrence> ICalDocument::occurrences(const QDateTime& from,
                                                          const QDateTime& to) const {
    // Uses the default limits and discards the count and bound.
    return expand(from, to, CalendarLimits{}).occurrences;
}

CalendarExpansion ICalDocument::expand(const QDateTime& from, const QDateTime& to,
                                       const CalendarLimits& limits) const {
    const Window window{from, to};
    Spending spending(limits);
    if (nestingCut_)
        spending.meet(CalendarBound::nesting);
    std::vector<CalendarOccurrence> out;
    for (icalcomponent* calendar : calendars_) {
        const std::vector<icalcomponent*> events = children(calendar, ICAL_VEVENT_COMPONENT);
        // Replacements are gathered per calendar, keyed by UID, before any event is expanded, so a
        // master also sees overrides that come after it in the file.
        QHash<QString, InstanceSet> replaced;
        for (icalcomponent* event : events) {
            icalproperty* rid = property(event, ICAL_RECURRENCEID_PROPERTY);
            if (rid)
                replaced[text(icalcomponent_get_uid(event))].add(
                    rid, icalproperty_get_recurrenceid(rid), event);
        }
        for (icalcomponent* event : events) {
            // Each event costs one candidate, even a cancelled one. When the document must stop,
            // what was found so far is returned together with the bound.
            if (!spending.startEvent() || !spending.charge(1))
                return {std::move(out), spending.examined(), spending.bound()};
            if (isCancelled(event))
                continue;
            const auto it = replaced.constFind(text(icalcomponent_get_uid(event)));
            addOccurrences(event, it == replaced.cend() ? nullptr : &*it, window, spending, out);
        }
    }
    return {std::move(out), spending.examined(), spending.bound()};
}

namespace {

// Keeps the `limit` tasks due first, in their order.
void keepDueFirst(std::vector<CalendarTask>& tasks, qint64 limit) {
    // Indices are sorted instead of tasks: tasks with a due time come first by due time, undated
    // ones after, ties in file order. The first `limit` indices are then put back in file order.
    // E.g. limit 2 over [none, 10:00, 09:00] keeps 10:00 and 09:00 in that order.
    std::vector<std::size_t> order(tasks.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto sooner = [&](std::size_t a, std::size_t b) {
        const auto& x = tasks[a].due;
        const auto& y = tasks[b].due;
        if (x.has_value() != y.has_value())
            return x.has_value();
        return x && *x < *y;
    };
    // A negative limit keeps nothing. This runs only when there are more tasks than the limit, so
    // the resize only shrinks.
    const std::size_t kept = std::size_t(std::max<qint64>(limit, 0));
    std::stable_sort(order.begin(), order.end(), sooner);
    order.resize(kept);
    std::sort(order.begin(), order.end());
    std::vector<CalendarTask> due;
    due.reserve(kept);
    for (std::size_t index : order)
        due.push_back(std::move(tasks[index]));
    tasks = std::move(due);
}

}  // namespace

std::vector<CalendarTask> ICalDocument::openTasks(qint64 limit, bool* cut) const {
    std::vector<CalendarTask> tasks;
    for (icalcomponent* calendar : calendars_) {
        for (icalcomponent* todo : children(calendar, ICAL_VTODO_COMPONENT)) {
            // A task counts as closed when its status says so or when it has a COMPLETED time.
            const icalproperty_status status = icalcomponent_get_status(todo);
            if (status == ICAL_STATUS_COMPLETED || status == ICAL_STATUS_CANCELLED ||
                property(todo, ICAL_COMPLETED_PROPERTY))
                continue;
            CalendarTask task{text(icalcomponent_get_summary(todo)), std::nullopt};
            if (icalproperty* dueProp = property(todo, ICAL_DUE_PROPERTY)) {
                const icaltimetype due = icalproperty_get_due(dueProp);
                if (usable(due))
                    task.due = toDateTime(due, zoneOf(dueProp, due, todo));
            }
            tasks.push_back(std::move(task));
        }
    }
    // Tasks are trimmed only when over the limit, and `cut` reports whether any were dropped.
    const bool over = qint64(tasks.size()) > limit;
    if (over)
        keepDueFirst(tasks, limit);
    if (cut)
        *cut = over;
    return tasks;
}

}  // namespace tesk
