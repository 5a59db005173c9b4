// The programs drawing the desktop, told by their desktop windows on a
// private X server, with a window manager and without.

#include "platform/X11Connection.h"
#include "platform/X11DesktopWindows.h"

#include "support/TestDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tesk {
namespace {

void setClass(Display* x, unsigned long window, const char* instance, const char* windowClass) {
    XClassHint hint{const_cast<char*>(instance), const_cast<char*>(windowClass)};
    XSetClassHint(x, window, &hint);
    XSync(x, False);
}

TEST(X11DesktopWindowsTest, ListsTheClassOfEachDesktopWindowAndNoOther) {
    for (const bool windowManager : {true, false}) {
        SCOPED_TRACE(windowManager ? "with a window manager" : "without a window manager");
        test::TestDisplay display({.size = QSize(800, 600), .windowManager = windowManager});
        ASSERT_TRUE(display.isReady());
        const unsigned long desktop =
            test::makeWindow(display.x(), test::WindowKind::desktop, QRect(0, 0, 800, 600));
        setClass(display.x(), desktop, "xfdesktop", "Xfdesktop");
        const unsigned long normal =
            test::makeWindow(display.x(), test::WindowKind::normal, QRect(10, 10, 200, 100));
        setClass(display.x(), normal, "xterm", "XTerm");
        X11Connection connection(display.name());
        ASSERT_TRUE(connection.isOpen());

        EXPECT_TRUE(test::eventually([&] {
            return desktopWindowClasses(connection) == QStringList{QStringLiteral("Xfdesktop")};
        })) << desktopWindowClasses(connection).join(QLatin1Char(' ')).toStdString();
    }
}

TEST(X11DesktopWindowsTest, WithoutADisplayThereAreNoDesktopWindows) {
    X11Connection closed(QStringLiteral(":9999"));
    EXPECT_FALSE(closed.isOpen());
    EXPECT_TRUE(desktopWindowClasses(closed).isEmpty());
}

}  // namespace
}  // namespace tesk
