// The input tap on a private X server, driven by xdotool's fake devices.

#include "platform/X11InputTap.h"

#include "X11Tools.h"
#include "monitors/InputMonitor.h"
#include "support/DesktopSession.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tesk {
namespace {

using test::eventually;
using test::xdotool;

// A fixed instant for the ManualClock the monitors read; nothing in these tests moves it on.
const QDateTime morning(QDate(2024, 3, 12), QTime(9, 0));

struct Point {
    double x = 0;
    double y = 0;
};

// Splits xdotool's getmouselocation output at spaces and reads the tokens that begin with "x:" and
// "y:"; any other token is skipped, and a coordinate that never appears stays 0.
Point pointerPosition(const QString& display) {
    Point p;
    for (const QString& part : xdotool(display, {QStringLiteral("getmouselocation")}).split(' ')) {
        if (part.startsWith(QLatin1String("x:")))
            p.x = part.mid(2).toDouble();
        else if (part.startsWith(QLatin1String("y:")))
            p.y = part.mid(2).toDouble();
    }
    return p;
}

class X11InputTapTest : public ::testing::Test {
protected:
    // Every test here needs the private X server; a failed assertion in SetUp stops the test
    // before its body runs.
    void SetUp() override { ASSERT_TRUE(session.isReady()); }

    // A key press after earlier input: once it is counted, everything sent
    // before it has been read too, and the last pointer question is answered.
    void settle(InputMonitor& monitor, const X11InputTap& tap) {
        // The count is taken before the key is sent, so the wait below ends only once this key has
        // been read.
        const qint64 before = monitor.totalKeystrokes;
        xdotool(session.display(), {QStringLiteral("key"), QStringLiteral("shift")});
        ASSERT_TRUE(eventually([&] { return monitor.totalKeystrokes > before; }));
        // The second wait matters for pointer travel: distance is added only when the tap's
        // pointer query comes back.
        ASSERT_TRUE(eventually([&] { return !tap.isPointerQueryInFlight(); }));
    }

    // A bare server, with no window manager and no tray host.
    test::DesktopSession session{{.windowManager = false, .trayHost = false}};
    ManualClock clock{morning};
};

TEST_F(X11InputTapTest, KeysAndClicksAreCountedAndTheWheelIsNot) {
    X11InputTap tap(session.display());
    InputMonitor monitor(clock, &tap);
    monitor.start();
    ASSERT_TRUE(monitor.hasTap());

    // "hello" is five key presses, and Return and "a" make seven.
    xdotool(session.display(), {QStringLiteral("type"), QStringLiteral("hello")});
    xdotool(session.display(),
            {QStringLiteral("key"), QStringLiteral("Return"), QStringLiteral("a")});
    // Buttons 4 to 7 are the wheel in X. The test expects two clicks from 1, 3 and 2, so neither
    // the wheel nor button 2 is meant to add one.
    for (const char* button : {"4", "5", "1", "6", "7", "3", "2"})
        xdotool(session.display(), {QStringLiteral("click"), QLatin1String(button)});
    // Waits for the seven first, because settle only waits for the count to pass what it reads on
    // entry.
    ASSERT_TRUE(eventually([&] { return monitor.totalKeystrokes >= 7; }));
    settle(monitor, tap);

    EXPECT_EQ(monitor.totalKeystrokes, 8);  // seven, and the one that settles
    EXPECT_EQ(monitor.mouseClicks, 2);
    // The clock is never advanced here, so all eight keystrokes fall inside the span given as 60
    // and the rate equals the count.
    EXPECT_DOUBLE_EQ(monitor.keystrokesPerMinute(60), 8);
}

TEST_F(X11InputTapTest, PointerTravelIsMeasuredInLogicalPoints) {
    X11InputTap tap(session.display());
    // A scale of 2.0; the last check expects this tap's distance to be half the unscaled one.
    X11InputTap scaledTap(session.display(), 2.0);
    InputMonitor monitor(clock, &tap);
    InputMonitor scaledMonitor(clock, &scaledTap);
    monitor.start();
    scaledMonitor.start();
    ASSERT_TRUE(monitor.hasTap() && scaledMonitor.hasTap());

    // The first position seen only sets the starting point.
    xdotool(session.display(),
            {QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("200")});
    xdotool(session.display(),
            {QStringLiteral("mousemove_relative"), QStringLiteral("5"), QStringLiteral("5")});
    settle(monitor, tap);
    settle(scaledMonitor, scaledTap);
    // At least one pointer query has been answered, so a starting point exists, yet no distance
    // has been added.
    ASSERT_GE(tap.pointerQueries(), 1u);
    EXPECT_DOUBLE_EQ(monitor.mouseDistanceMeters, 0);
    // The start is read from the server itself, not from the moves sent, because the server may
    // clamp a move at the screen edge.
    const Point start = pointerPosition(session.display());

    xdotool(session.display(),
            {QStringLiteral("mousemove_relative"), QStringLiteral("300"), QStringLiteral("400")});
    settle(monitor, tap);
    settle(scaledMonitor, scaledTap);
    const Point end = pointerPosition(session.display());

    // Unclamped, a move of 300 by 400 gives hypot = 500 pixels; the bound of 100 only checks that
    // real travel happened.
    const double pixels = std::hypot(end.x - start.x, end.y - start.y);
    ASSERT_GT(pixels, 100);
    // The unscaled tap counts one point per pixel, so metres are pixels times metersPerPoint.
    EXPECT_NEAR(monitor.mouseDistanceMeters, pixels * InputMonitor::metersPerPoint, 1e-9);
    EXPECT_NEAR(scaledMonitor.mouseDistanceMeters, monitor.mouseDistanceMeters / 2, 1e-9);
}

TEST(X11InputTapWithoutDisplayTest, StartFailsEachTimeAndIsToldOnce) {
    test::LogCapture log;
    // A display number with no server behind it, so every start fails.
    X11InputTap tap(QStringLiteral(":4242"));
    ManualClock clock(morning);
    InputMonitor monitor(clock, &tap);
    monitor.start();
    monitor.start();
    EXPECT_FALSE(monitor.hasTap());
    EXPECT_FALSE(tap.start(monitor));
    // Three failed starts, two through the monitor and one direct, leave exactly one log line.
    EXPECT_EQ(log.lines().size(), 1);
}

}  // namespace
}  // namespace tesk
