/*
 * Checks how a CountdownEvent is written to JSON and read back. Dates are stored as floating
 * seconds since 2001-01-01 UTC, and fractions and negative values are kept. The id is written in
 * capitals and may be read in either case. A missing id gets a fresh one, and a missing recurrence
 * becomes none. A record whose members have the wrong type or form decodes to nothing.
 */
#include "preferences/CountdownEvent.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QTimeZone>

namespace tesk {
namespace {

// Builds every date in UTC, so the comparisons do not depend on the machine's zone.
QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

TEST(CountdownEvent, EncodesDatesAsSecondsSince2001AndDecodesBack) {
    const CountdownEvent event{
        QUuid::fromString(QStringLiteral("6f1c2e1a-7b3d-4c5e-9f00-123456789abc")),
        QStringLiteral("Launch"), utc(2024, 3, 1, 12), CountdownRecurrence::monthly};

    const QJsonObject json = toJson(event);

    // The id is written in capitals even though it was parsed from lower case.
    EXPECT_EQ(json.value("id"), QJsonValue("6F1C2E1A-7B3D-4C5E-9F00-123456789ABC"));
    EXPECT_EQ(json.value("title"), QJsonValue("Launch"));
    // 2024-03-01T12:00:00Z is 1709294400 s after the Unix epoch; 2001 is 978307200.
    EXPECT_EQ(json.value("date"), QJsonValue(730987200.0));
    EXPECT_EQ(json.value("recurrence"), QJsonValue("monthly"));
    // Exactly four members are written, nothing more.
    EXPECT_EQ(json.size(), 4);
    // Decoding the written object gives back an equal event.
    EXPECT_EQ(countdownEventFromJson(json), event);
}

TEST(CountdownEvent, DatesBeforeTheReferenceAndFractionsOfSeconds) {
    EXPECT_EQ(dateFromReferenceSeconds(0.0), utc(2001, 1, 1));
    // Negative seconds lie before 2001: -86400 is one day earlier.
    EXPECT_EQ(dateFromReferenceSeconds(-86400.0), utc(2000, 12, 31));
    EXPECT_EQ(dateFromReferenceSeconds(0.25), utc(2001, 1, 1).addMSecs(250));
    // Fractions go both ways at millisecond grain: 250 ms is 0.25 s.
    EXPECT_EQ(secondsSinceReferenceDate(utc(2001, 1, 1).addMSecs(250)), 0.25);
    // A count far past any date QDateTime can hold gives nothing, not a clamped date.
    EXPECT_EQ(dateFromReferenceSeconds(1e300), std::nullopt);
}

TEST(CountdownEvent, OptionalMembersTakeTheirDefaults) {
    // Only the two required members are present.
    const QJsonObject bare{{"title", "Birthday"}, {"date", 100.0}};

    const std::optional<CountdownEvent> first = countdownEventFromJson(bare);
    const std::optional<CountdownEvent> second = countdownEventFromJson(bare);

    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->id.isNull());
    EXPECT_NE(first->id, second->id);  // a new identity on every decode
    EXPECT_EQ(first->recurrence, CountdownRecurrence::none);
    EXPECT_EQ(first->title, QStringLiteral("Birthday"));
    // 100 seconds after the reference date is 00:01:40 on 2001-01-01.
    EXPECT_EQ(first->date, utc(2001, 1, 1).addSecs(100));

    QJsonObject lowerCaseId = bare;
    // Lower case is accepted on input.
    lowerCaseId.insert("id", "6f1c2e1a-7b3d-4c5e-9f00-123456789abc");
    lowerCaseId.insert("recurrence", "yearly");
    const std::optional<CountdownEvent> withAll = countdownEventFromJson(lowerCaseId);
    ASSERT_TRUE(withAll);
    EXPECT_EQ(withAll->id,
              QUuid::fromString(QStringLiteral("6f1c2e1a-7b3d-4c5e-9f00-123456789abc")));
    EXPECT_EQ(withAll->recurrence, CountdownRecurrence::yearly);
}

TEST(CountdownEvent, RecordsOfAnotherFormDoNotDecode) {
    const QJsonObject good{{"id", "6F1C2E1A-7B3D-4C5E-9F00-123456789ABC"},
                           {"title", "Launch"},
                           {"date", 730987200.0},
                           {"recurrence", "weekly"}};
    ASSERT_TRUE(countdownEventFromJson(good));
    // Returns a copy of the good record with one member replaced, or removed when the value passed
    // is Undefined.
    const auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject changed = good;
        if (value.isUndefined()) {
            changed.remove(QLatin1String(key));
        } else {
            changed.insert(QLatin1String(key), value);
        }
        return QJsonValue(changed);
    };
    // Each case differs from the good record in one member only, except the last, which is an
    // array and not an object.
    const std::pair<const char*, QJsonValue> cases[] = {
        {"no title", with("title", QJsonValue::Undefined)},
        {"no date", with("date", QJsonValue::Undefined)},
        {"numeric title", with("title", 5)},
        {"date as text", with("date", "2024-03-01")},
        {"date out of range", with("date", 1e300)},
        {"unknown recurrence", with("recurrence", "daily")},
        {"recurrence in capitals", with("recurrence", "Weekly")},
        {"id not a UUID", with("id", "launch-1")},
        {"id in braces", with("id", "{6F1C2E1A-7B3D-4C5E-9F00-123456789ABC}")},
        {"numeric id", with("id", 7)},
        {"not an object", QJsonArray{"Launch", 730987200.0}},
    };
    for (const auto& [name, json] : cases) {
        EXPECT_EQ(countdownEventFromJson(json), std::nullopt) << name;
    }
}

}  // namespace
}  // namespace tesk
