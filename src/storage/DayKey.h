#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace tesk {

// The key of a day: "yyyy-MM-dd" of the local date, Gregorian calendar and
// ASCII digits whatever the user's locale, so keys sort in date order.
inline QString dayKey(const QDate& localDate) {
    return localDate.toString(Qt::ISODate);
}
inline QString dayKey(const QDateTime& moment) {
    return dayKey(moment.toLocalTime().date());
}

}  // namespace tesk
