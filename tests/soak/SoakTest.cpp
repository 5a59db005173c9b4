// A few simulated days with everything that samples, keeps and draws the day:
// what the process holds must not grow with the days.

#include "soak/SimulatedDesk.h"

#include <gtest/gtest.h>

namespace tesk::soak {
namespace {

TEST(Soak, OpenFilesAndCachesStayFlatOverDays) {
    std::vector<DayFigures> days;
    {
        SimulatedDesk desk(120);
        desk.run(3, [&](const DayFigures& day) { days.push_back(day); });
    }
    ASSERT_EQ(days.size(), 3u);
    EXPECT_GT(days.front().appsOfTheDay, 0) << "applications came to the front and were stored";
    EXPECT_GT(days.front().cacheCount(QStringLiteral("desktop entries")), 0);
    EXPECT_EQ(flatnessProblems(days, 2, std::nullopt), QStringList());
}

}  // namespace
}  // namespace tesk::soak
