#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <optional>

namespace tesk {

enum class CountdownRecurrence { none, weekly, monthly, yearly };

QString rawValue(CountdownRecurrence value);
std::optional<CountdownRecurrence> countdownRecurrenceFromRaw(const QString& raw);

// A dated event the wallpaper counts down to. `date` is the instant of the
// first occurrence.
struct CountdownEvent {
    QUuid id;
    QString title;
    QDateTime date;
    CountdownRecurrence recurrence = CountdownRecurrence::none;

    bool operator==(const CountdownEvent&) const = default;
};

// Stored dates are seconds since 2001-01-01 00:00:00 UTC.
double secondsSinceReferenceDate(const QDateTime& date);
// Nothing when the number lies outside the range of dates that can be held.
std::optional<QDateTime> dateFromReferenceSeconds(double seconds);

// {"id": "<UUID>", "title": ..., "date": <seconds>, "recurrence": "<raw>"}
QJsonObject toJson(const CountdownEvent& event);
// "id" (missing: a new random id) and "recurrence" (missing: none) are
// optional; "title" and "date" are required. Nothing when the record does not
// have that form.
std::optional<CountdownEvent> countdownEventFromJson(const QJsonValue& json);

}  // namespace tesk
