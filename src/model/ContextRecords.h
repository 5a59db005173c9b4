#pragma once

// Records of the day's context and daily content.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace tesk {

struct AirQualityInfo {
    int aqi = 0;
    QDateTime updated;
    friend bool operator==(const AirQualityInfo&, const AirQualityInfo&) = default;
};

struct RemindersSummary {
    int dueToday = 0;
    int overdue = 0;
    QStringList topTitles;  // at most 3
    std::optional<QDateTime> updated;
    friend bool operator==(const RemindersSummary&, const RemindersSummary&) = default;
};

struct QuoteInfo {
    QString text;
    QString author;
    friend bool operator==(const QuoteInfo&, const QuoteInfo&) = default;
};

struct OnThisDayInfo {
    QString year;
    QString text;
    friend bool operator==(const OnThisDayInfo&, const OnThisDayInfo&) = default;
};

struct APODInfo {
    QString title;
    QString date;
    std::optional<QByteArray> imageData;
    friend bool operator==(const APODInfo&, const APODInfo&) = default;
};

struct ISSInfo {
    std::optional<QString> place;
    std::optional<double> distanceKm;
    double altitudeKm = 0;
    friend bool operator==(const ISSInfo&, const ISSInfo&) = default;
};

}  // namespace tesk
