#pragma once

#include <QDateTime>
#include <QTimeZone>

namespace tesk {

// Start of the calendar day of `d` in d's own time zone (local time, a named
// zone, UTC or a fixed offset); also on days that begin after 00:00.
inline QDateTime startOfLocalDay(const QDateTime& d) {
    if (d.timeSpec() == Qt::TimeZone)
        return d.date().startOfDay(d.timeZone());
    return d.date().startOfDay(d.timeSpec(),
                               d.timeSpec() == Qt::OffsetFromUTC ? d.offsetFromUtc() : 0);
}

}  // namespace tesk
