// Whether the input tap can start, asked of a private X server.

#include "platform/LinuxAccessProbe.h"
#include "support/DesktopSession.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

// The same options are probed three times: a working display gives granted with no reason, the
// Wayland flag turns it into limited with a reason naming XWayland, and a display where no server
// runs gives absent.
TEST(LinuxAccessProbe, RawInputIsThereOnAnX11DisplayAndPartlyInAWaylandSession) {
    // Only the X server is needed, so no window manager or tray is started.
    test::DesktopSession session({.windowManager = false, .trayHost = false});
    ASSERT_TRUE(session.isReady());
    LinuxAccessProbe::Options options;
    options.display = session.display();
    EXPECT_EQ(LinuxAccessProbe(options).rawInput(),
              (AccessAnswer{AccessAnswer::Status::granted, {}}));

    options.wayland = true;
    const AccessAnswer wayland = LinuxAccessProbe(options).rawInput();
    EXPECT_EQ(wayland.status, AccessAnswer::Status::limited);
    EXPECT_TRUE(wayland.reason.contains(QStringLiteral("XWayland")));

    options.display = QStringLiteral(":987");
    EXPECT_EQ(LinuxAccessProbe(options).rawInput(),
              (AccessAnswer{AccessAnswer::Status::absent,
                            QStringLiteral("The X display cannot be opened.")}));
}

}  // namespace
}  // namespace tesk
