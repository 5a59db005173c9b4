#include "context/ICalDocument.h"

#include <libical/ical.h>
#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QTimeZone>
#include <algorithm>
#include <array>
#include <mutex>

namespace tesk {

struct ICalDocumentText {
    Q_DECLARE_TR_FUNCTIONS(ICalDocument)
};

namespace {

// Rules finer than a day are walked from DTSTART; this bounds the walk.
constexpr int maxInstancesPerRule = 200000;
// One a minute over the day the wallpaper asks for: a rule repeating more
// often than that (every second, say) gives its first ones, and placing each
// in time stays cheap.
constexpr int maxInstancesInWindow = 1440;

void configureLibicalOnce() {
    static std::once_flag once;
    std::call_once(once, [] { icalerror_set_errors_are_fatal(0); });
}

QString text(const char* value) {
    return value ? QString::fromUtf8(value) : QString();
}

// libical keeps one iterator inside each component; collecting first keeps
// nested lookups from disturbing a loop.
std::vector<icalcomponent*> children(icalcomponent* parent, icalcomponent_kind kind) {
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

icaltimezone* zoneOfFile(icalcomponent* component, const char* tzid) {
    for (icalcomponent* c = component; c; c = icalcomponent_get_parent(c)) {
        if (icaltimezone* zone = icalcomponent_get_timezone(c, tzid))
            return zone;
    }
    return nullptr;
}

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

QDateTime toDateTime(const icaltimetype& t, const Zone& zone) {
    if (t.is_date)
        return dateOf(t).startOfDay();
    if (zone.ical)
        return QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(t, zone.ical));
    const QTime time(t.hour, t.minute, std::min(t.second, 59));
    if (zone.qt.isValid())
        return QDateTime(dateOf(t), time, zone.qt).toLocalTime();
    return QDateTime(dateOf(t), time);
}

// The wall-clock time of `instant` in `zone`, for starting a rule near it.
icaltimetype wallTime(const QDateTime& instant, const Zone& zone, bool isDate) {
    if (zone.ical)
        return icaltime_from_timet_with_zone(instant.toSecsSinceEpoch(), isDate, zone.ical);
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
    qint64 length = start.is_date ? 1 : 0;
    if (icalproperty* endProp = property(event, ICAL_DTEND_PROPERTY)) {
        const icaltimetype end = icalproperty_get_dtend(endProp);
        if (usable(end)) {
            length = start.is_date ? dateOf(start).daysTo(dateOf(end))
                                   : startTime.secsTo(toDateTime(end, zoneOf(endProp, end, event)));
        }
    } else if (icalproperty* durationProp = property(event, ICAL_DURATION_PROPERTY)) {
        const int seconds = icaldurationtype_as_int(icalproperty_get_duration(durationProp));
        length = start.is_date ? seconds / 86400 : seconds;
    }
    return start.is_date ? std::max<qint64>(length, 1) : std::max<qint64>(length, 0);
}

// Compares the fields of two wall-clock times, without any time zone: cheap
// enough for every instance a rule walks through.
int compareWall(const icaltimetype& a, const icaltimetype& b) {
    const auto fields = [](const icaltimetype& t) {
        return std::array<int, 6>{t.year, t.month, t.day, t.hour, t.minute, t.second};
    };
    const auto left = fields(a);
    const auto right = fields(b);
    return left < right ? -1 : left > right ? 1 : 0;
}

void addRuleInstances(const icalrecurrencetype& rule, const icaltimetype& dtstart, const Zone& zone,
                      const QDateTime& earliest, const Window& window,
                      std::vector<Candidate>& out) {
    icalrecur_iterator* iterator = icalrecur_iterator_new(rule, dtstart);
    if (!iterator)
        return;
    // The window in the rule's wall-clock time, a day wider on each side for
    // daylight-saving shifts: instances outside it are passed over without
    // placing them in time, which costs a time-zone lookup each.
    icaltimetype near = wallTime(earliest.addDays(-1), zone, dtstart.is_date);
    near.zone = dtstart.zone;
    const icaltimetype beyond = wallTime(window.to.addDays(1), zone, dtstart.is_date);
    // Rules of a day or coarser can start near the window instead of walking
    // every instance since DTSTART; libical refuses this for counted rules.
    const bool coarse = rule.freq >= ICAL_DAILY_RECURRENCE && rule.freq <= ICAL_YEARLY_RECURRENCE;
    if (coarse && rule.count == 0 && compareWall(dtstart, near) < 0)
        icalrecur_iterator_set_start(iterator, near);
    int kept = 0;
    for (int n = 0; n < maxInstancesPerRule && kept < maxInstancesInWindow; ++n) {
        const icaltimetype t = icalrecur_iterator_next(iterator);
        if (icaltime_is_null_time(t) || compareWall(t, beyond) > 0)
            break;
        if (compareWall(t, near) < 0)
            continue;
        const QDateTime start = toDateTime(t, zone);
        if (start >= window.to)
            break;
        if (start >= earliest) {
            out.push_back({t, zone, std::nullopt});
            ++kept;
        }
    }
    icalrecur_iterator_free(iterator);
}

void addRdates(icalcomponent* event, std::vector<Candidate>& out) {
    for (icalproperty* prop : properties(event, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype value = icalproperty_get_rdate(prop);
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
                    std::vector<CalendarOccurrence>& out) {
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
    if (master) {
        // A day of slack covers daylight-saving shifts and all-day dates.
        const QDateTime earliest = window.from.addSecs(-lengthSeconds).addDays(-1);
        for (icalproperty* rule : properties(event, ICAL_RRULE_PROPERTY))
            addRuleInstances(icalproperty_get_rrule(rule), dtstart, zone, earliest, window,
                             candidates);
        addRdates(event, candidates);
        for (icalproperty* exdate : properties(event, ICAL_EXDATE_PROPERTY))
            excluded.add(exdate, icalproperty_get_exdate(exdate), event);
    }

    const QString title = text(icalcomponent_get_summary(event));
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
        const QDateTime end = allDay && !candidate.seconds
                                  ? dateOf(candidate.wall).addDays(length).startOfDay()
                                  : start.addSecs(candidate.seconds.value_or(lengthSeconds));
        if (overlaps(start, end, window))
            found.push_back({start, end, allDay, title});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    out.insert(out.end(), found.begin(), found.end());
}

}  // namespace

std::shared_ptr<const ICalDocument> ICalDocument::parse(const QByteArray& text, QString* error) {
    configureLibicalOnce();
    QByteArray body = text;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    icalcomponent* root = icalparser_parse_string(body.constData());
    std::shared_ptr<ICalDocument> document(root ? new ICalDocument(root) : nullptr);
    if (!document || document->calendars_.empty()) {
        if (error)
            *error = ICalDocumentText::tr("it is not an iCalendar file");
        return nullptr;
    }
    return document;
}

ICalDocument::ICalDocument(icalcomponent_impl* root) : root_(root) {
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
    const Window window{from, to};
    std::vector<CalendarOccurrence> out;
    for (icalcomponent* calendar : calendars_) {
        const std::vector<icalcomponent*> events = children(calendar, ICAL_VEVENT_COMPONENT);
        QHash<QString, InstanceSet> replaced;
        for (icalcomponent* event : events) {
            icalproperty* rid = property(event, ICAL_RECURRENCEID_PROPERTY);
            if (rid)
                replaced[text(icalcomponent_get_uid(event))].add(
                    rid, icalproperty_get_recurrenceid(rid), event);
        }
        for (icalcomponent* event : events) {
            if (isCancelled(event))
                continue;
            const auto it = replaced.constFind(text(icalcomponent_get_uid(event)));
            addOccurrences(event, it == replaced.cend() ? nullptr : &*it, window, out);
        }
    }
    return out;
}

std::vector<CalendarTask> ICalDocument::openTasks() const {
    std::vector<CalendarTask> tasks;
    for (icalcomponent* calendar : calendars_) {
        for (icalcomponent* todo : children(calendar, ICAL_VTODO_COMPONENT)) {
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
    return tasks;
}

}  // namespace tesk
