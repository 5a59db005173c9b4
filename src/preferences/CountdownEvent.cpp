/*
 * Converts countdown events to and from JSON objects with id, title, date and recurrence members.
 * Dates are stored as seconds, possibly fractional, from a fixed reference instant and read back
 * in UTC; recurrences as lowercase words. Reading rejects the whole event when a present member
 * has the wrong type or value, while a missing id gets a new random one and a missing recurrence
 * keeps CountdownEvent's default.
 */
#include "preferences/CountdownEvent.h"

#include <QTimeZone>
#include <cmath>

namespace tesk {

namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 referenceDateMSecs = Q_INT64_C(978307200000);
// Far beyond any real event, and well inside what QDateTime and qint64 hold.
constexpr double maxAbsSeconds = 1e14;

const QString idKey = QStringLiteral("id");
const QString titleKey = QStringLiteral("title");
const QString dateKey = QStringLiteral("date");
const QString recurrenceKey = QStringLiteral("recurrence");

std::optional<QUuid> uuidFromText(const QString& text) {
    // Only the 36-character form with hyphens, in either case.
    if (text.size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000")) {
        return std::nullopt;
    }
    return uuid;
}

// Absent and null members count as missing.
bool isMissing(const QJsonValue& value) {
    return value.isUndefined() || value.isNull();
}

}  // namespace

// A value outside the four enumerators falls through the switch to an empty string, which no raw
// text matches.
QString rawValue(CountdownRecurrence value) {
    switch (value) {
        case CountdownRecurrence::none:
            return QStringLiteral("none");
        case CountdownRecurrence::weekly:
            return QStringLiteral("weekly");
        case CountdownRecurrence::monthly:
            return QStringLiteral("monthly");
        case CountdownRecurrence::yearly:
            return QStringLiteral("yearly");
    }
    return {};
}

// Matching is exact and case-sensitive, so "Weekly" is rejected.
std::optional<CountdownRecurrence> countdownRecurrenceFromRaw(const QString& raw) {
    for (CountdownRecurrence value : {CountdownRecurrence::none, CountdownRecurrence::weekly,
                                      CountdownRecurrence::monthly, CountdownRecurrence::yearly}) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

// Keeps millisecond precision: 1,500 ms after the reference instant gives 1.5.
double secondsSinceReferenceDate(const QDateTime& date) {
    return double(date.toMSecsSinceEpoch() - referenceDateMSecs) / 1000.0;
}

std::optional<QDateTime> dateFromReferenceSeconds(double seconds) {
    // NaN, infinity and magnitudes beyond maxAbsSeconds are refused before the conversion to
    // milliseconds.
    if (!std::isfinite(seconds) || std::fabs(seconds) > maxAbsSeconds)
        return std::nullopt;
    // Rounds to the nearest millisecond: 0.0004 s becomes 0 ms, 0.0006 s becomes 1 ms.
    const qint64 msecs = std::llround(seconds * 1000.0) + referenceDateMSecs;
    return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
}

QJsonObject toJson(const CountdownEvent& event) {
    // The id is written without braces in upper case; reading accepts either case.
    return QJsonObject{
        {idKey, event.id.toString(QUuid::WithoutBraces).toUpper()},
        {titleKey, event.title},
        {dateKey, secondsSinceReferenceDate(event.date)},
        {recurrenceKey, rawValue(event.recurrence)},
    };
}

std::optional<CountdownEvent> countdownEventFromJson(const QJsonValue& json) {
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();

    CountdownEvent event;
    const QJsonValue id = object.value(idKey);
    // An id given as null also gets a fresh uuid; a number or malformed string rejects the event.
    if (isMissing(id)) {
        event.id = QUuid::createUuid();
    } else {
        const std::optional<QUuid> parsed =
            id.isString() ? uuidFromText(id.toString()) : std::nullopt;
        if (!parsed)
            return std::nullopt;
        event.id = *parsed;
    }

    const QJsonValue title = object.value(titleKey);
    if (!title.isString())
        return std::nullopt;
    event.title = title.toString();

    const QJsonValue date = object.value(dateKey);
    // Only JSON numbers are dates; a string of digits rejects the event.
    if (!date.isDouble())
        return std::nullopt;
    const std::optional<QDateTime> when = dateFromReferenceSeconds(date.toDouble());
    if (!when)
        return std::nullopt;
    event.date = *when;

    const QJsonValue recurrence = object.value(recurrenceKey);
    if (!isMissing(recurrence)) {
        const std::optional<CountdownRecurrence> parsed =
            recurrence.isString() ? countdownRecurrenceFromRaw(recurrence.toString())
                                  : std::nullopt;
        if (!parsed)
            return std::nullopt;
        event.recurrence = *parsed;
    }
    return event;
}

}  // namespace tesk
