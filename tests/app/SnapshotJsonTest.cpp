#include "app/SnapshotCommand.h"
#include "app/SnapshotJson.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QMetaEnum>
#include <limits>

namespace tesk {
namespace {

TEST(SnapshotJson, HoldsEveryFieldOfTheSnapshotUnderItsName) {
    AppState state(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
    const QJsonObject json = snapshotToJson(state);
    const QMetaEnum fields = QMetaEnum::fromType<AppState::Field>();
    for (int i = 0; i < fields.keyCount(); ++i) {
        EXPECT_TRUE(json.contains(QLatin1String(fields.key(i)))) << fields.key(i);
    }
    EXPECT_TRUE(json[QStringLiteral("weather")].isNull());
    EXPECT_EQ(json[QStringLiteral("focus")].toString(), QStringLiteral("unknown"));
}

TEST(SnapshotJson, CarriesTheDaysFiguresAndNoInvalidNumbers) {
    AppState state(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
    state.setRankedApps({{QStringLiteral("org.editor"), QStringLiteral("Editor"), 3725, {}}});
    state.setRhythm(InputRhythm{42, 1234, 321, 12.5, 38});
    state.setLoad(SystemLoad{std::numeric_limits<double>::quiet_NaN(), 5, 10, 0.5});
    const QJsonObject json = snapshotToJson(state);
    EXPECT_EQ(json[QStringLiteral("rhythm")][QStringLiteral("totalKeystrokes")].toInteger(), 1234);
    EXPECT_EQ(json[QStringLiteral("topApp")][QStringLiteral("name")].toString(),
              QStringLiteral("Editor"));
    EXPECT_TRUE(json[QStringLiteral("load")][QStringLiteral("cpuUsage")].isNull());

    const QString summary = snapshotSummary(json);
    EXPECT_TRUE(summary.contains(QStringLiteral("1234 (42/min now, usual 38/min)")));
    EXPECT_TRUE(summary.contains(QStringLiteral("Editor 1h 2m")));
}

}  // namespace
}  // namespace tesk
