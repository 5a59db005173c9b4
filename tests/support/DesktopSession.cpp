/*
 * Builds a throwaway X desktop by starting children in a fixed order: Xvfb, whose display number
 * sets display_, then a session dbus-daemon, whose address sets busAddress_, then openbox and
 * trayer when asked. Each spawn hands a child the display and bus address known so far, so this
 * order is what gives later programs both. All children live in processes_ and end in reverse
 * order of start.
 */
#include "support/DesktopSession.h"
#include "support/Eventually.h"
#include "support/ProbeProcess.h"

#include <gtest/gtest.h>

namespace tesk::test {

namespace {

// True when xprop's output for the root property names a window id, which it prints when the
// property points at a window; 5 s at most.
bool rootHasProperty(const QString& display, const QString& property) {
    QProcess xprop;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    xprop.setProcessEnvironment(env);
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), property});
    xprop.waitForFinished(5000);
    return xprop.readAllStandardOutput().contains("window id");
}

}  // namespace

// xdotool prints one window id per line for each match, so any non-blank output means a window
// exists.
bool hasWindowOfClass(const QString& display, const QString& windowClass) {
    QProcess search;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    search.setProcessEnvironment(env);
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--class"), windowClass});
    search.waitForFinished(5000);
    return !search.readAllStandardOutput().trimmed().isEmpty();
}

// Each step returns early on failure and leaves ready_ false; ADD_FAILURE marks the test failed
// without stopping it.
DesktopSession::DesktopSession(Options options) {
    if (!startX()) {
        ADD_FAILURE() << "Xvfb did not tell its display";
        return;
    }
    if (!startBus()) {
        ADD_FAILURE() << "the session bus did not tell its address";
        return;
    }
    if (options.windowManager) {
        spawn(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!cameUp(QStringLiteral("openbox"), [this] {
                return rootHasProperty(display_, QStringLiteral("_NET_SUPPORTING_WM_CHECK"));
            }))
            return;
    }
    if (options.trayHost) {
        spawn(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"),
                                         QStringLiteral("--height"), QStringLiteral("24")});
        if (!cameUp(QStringLiteral("trayer"),
                    [this] { return hasWindowOfClass(display_, QStringLiteral("trayer")); }))
            return;
    }
    ready_ = true;
}

// Polls isUp with eventually's default limit of 30 s; on timeout the failure names the program and
// the display.
bool DesktopSession::cameUp(const QString& program, const std::function<bool()>& isUp) {
    if (eventually(isUp))
        return true;
    ADD_FAILURE() << program.toStdString() << " did not come up on " << display_.toStdString();
    return false;
}

DesktopSession::~DesktopSession() {
    // Reverse order ends trayer and openbox before the bus and Xvfb they depend on; each gets 3 s
    // after terminate before kill.
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
        (*it)->terminate();
        if (!(*it)->waitForFinished(3000)) {
            (*it)->kill();
            (*it)->waitForFinished(3000);
        }
    }
}

QProcess* DesktopSession::spawn(const QString& program, const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Xvfb is spawned before display_ is known, so it keeps the inherited DISPLAY; every later
    // child gets the private one.
    if (!display_.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display_);
    if (!busAddress_.isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(program, arguments);
    process->waitForStarted(5000);
    processes_.push_back(std::move(process));
    return processes_.back().get();
}

bool DesktopSession::startX() {
    QProcess* xvfb =
        spawn(QStringLiteral("Xvfb"),
              {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
               QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
               QStringLiteral("0"), QStringLiteral("1280x800x24")});
    // -displayfd 1 makes Xvfb write its chosen display number to standard output; a reply of 99
    // gives display_ ":99".
    const QString number = readLineOf(*xvfb, 15000);
    if (number.isEmpty())
        return false;
    display_ = QLatin1Char(':') + number;
    return true;
}

bool DesktopSession::startBus() {
    QProcess* bus = spawn(QStringLiteral("dbus-daemon"),
                          {QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1")});
    busAddress_ = readLineOf(*bus, 15000);
    return !busAddress_.isEmpty();
}

QProcessEnvironment DesktopSession::environment(const QString& home) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    // Dropping the Wayland hints and forcing xcb keeps Qt programs on this X display even when the
    // host runs Wayland; with home /h, config lands in /h/config.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XDG_SESSION_TYPE"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

}  // namespace tesk::test
