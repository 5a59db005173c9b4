/*
 * Checks chooseBackend, which picks the X11 or layer-shell drawing backend from four inputs:
 * whether a Wayland session runs, whether the compositor offers layer shell, the
 * XDG_CURRENT_DESKTOP text and the backend asked for. It also gives a reason that names the
 * deciding cause.
 */
#include "platform/DrawingBackend.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

using Backend = DrawingBackend;

// GNOME and KDE get X11 even where layer shell is offered; asking for x11 or wayland overrides
// this, but wayland still falls back without a Wayland session or layer shell.
TEST(DrawingBackendTest, TheLayerShellWhereTheCompositorOffersItAndNoShellDrawsTheDesktop) {
    const struct {
        bool waylandSession;
        bool layerShell;
        const char* xdgCurrentDesktop;
        const char* asked;
        Backend backend;
        const char* reasonNames;
    } cases[] = {
        {false, false, "XFCE", "", Backend::x11, "an X11 session"},
        {true, true, "sway", "", Backend::layerShell, "which the compositor offers"},
        {true, true, "Hyprland", "", Backend::layerShell, "layer shell"},
        {true, false, "weston", "", Backend::x11, "offers no layer shell"},
        {true, false, "GNOME", "", Backend::x11, "GNOME draws its own desktop"},
        {true, true, "KDE", "", Backend::x11, "KDE draws its own desktop"},
        {true, true, "ubuntu:GNOME", "", Backend::x11, "draws its own desktop"},
        {true, true, "sway", "x11", Backend::x11, "as asked"},
        {true, true, "KDE", "wayland", Backend::layerShell, "as asked"},
        {true, false, "sway", "wayland", Backend::x11, "the compositor offers none"},
        {false, false, "", "wayland", Backend::x11, "no Wayland session runs"},
    };
    for (const auto& c : cases) {
        const BackendChoice choice =
            chooseBackend({c.waylandSession, c.layerShell, QString::fromUtf8(c.xdgCurrentDesktop),
                           QString::fromUtf8(c.asked)});
        EXPECT_EQ(choice.backend, c.backend) << c.xdgCurrentDesktop << " " << c.asked;
        EXPECT_TRUE(choice.reason.contains(QString::fromUtf8(c.reasonNames)))
            << choice.reason.toStdString();
    }
}

TEST(DrawingBackendTest, NoCompositorOffersNoLayerShell) {
    // A socket path that does not exist must read as no layer shell rather than fail.
    EXPECT_FALSE(compositorOffersLayerShell(QStringLiteral("/nonexistent/wayland-socket")));
}

}  // namespace
}  // namespace tesk
