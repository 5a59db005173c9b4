#include "app/FirstFrame.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QRasterWindow>

namespace tesk {
namespace {

TEST(FirstFrame, WithoutWindowsItRunsOnTheNextTurnOfTheLoop) {
    int runs = 0;
    FirstFrame first({}, [&] { ++runs; });
    EXPECT_EQ(runs, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(FirstFrame, RunsOnceAfterTheWindowIsExposedAndNotBefore) {
    QRasterWindow window;
    window.resize(64, 48);
    int runs = 0;
    FirstFrame first({&window}, [&] { ++runs; });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);

    window.show();
    ASSERT_TRUE(test::eventually([&] { return runs == 1; }));
    window.requestUpdate();
    window.hide();
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(FirstFrame, AWindowNeverExposedHoldsItBackOnlyForThePatience) {
    QRasterWindow window;
    int runs = 0;
    FirstFrame first(
        {&window}, [&] { ++runs; }, 0);
    EXPECT_EQ(runs, 0);
    ASSERT_TRUE(test::eventually([&] { return runs == 1; }));
}

}  // namespace
}  // namespace tesk
