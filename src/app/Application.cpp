/*
 * Entry point. It parses the command line and runs each one-shot command (help, version, error,
 * render, snapshot, connections, endpoints) under the smallest Qt application that command needs,
 * each with translations installed. The normal run picks a drawing backend, checks the display,
 * sets QT_QPA_PLATFORM before the QApplication exists, claims the single instance, builds the
 * AppShell, connects termination signals to its quit and enters the event loop.
 */
#include "app/Application.h"

#include "app/AppShell.h"
#include "app/CommandLine.h"
#include "app/ConnectionsCommand.h"
#include "app/EndpointsCommand.h"
#include "app/RenderCommand.h"
#include "app/SingleInstance.h"
#include "app/SnapshotCommand.h"
#include "app/StartupSteps.h"
#include "app/TerminationSignals.h"
#include "app/Translations.h"
#include "platform/DisplayCheck.h"
#include "platform/DisplayModeChoice.h"
#include "platform/DrawingBackend.h"
#include "platform/FreedMemory.h"
#include "platform/Log.h"

#include <QApplication>
#include <QGuiApplication>
#include <cstdio>

namespace tesk {

namespace {

// Each argument is decoded from the local 8-bit encoding.
QStringList argumentList(int argc, char** argv) {
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

void print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

BackendChoice chooseDrawingBackend(const QString& asked) {
    const DesktopFacts session = sessionFacts(QProcessEnvironment::systemEnvironment());
    BackendFacts facts;
    facts.waylandSession = onWayland(session);
    facts.xdgCurrentDesktop = session.xdgCurrentDesktop;
    facts.asked = asked;
    // The compositor is asked about the layer shell only in a Wayland session.
    facts.layerShell = facts.waylandSession && compositorOffersLayerShell();
    return chooseBackend(facts);
}

}  // namespace

int runApplication(int argc, char** argv) {
    mapLargeBlocksApart();
    const CommandLine command = parseCommandLine(argumentList(argc, argv));
    switch (command.action) {
        case CommandLine::Action::help:
        case CommandLine::Action::version:
        case CommandLine::Action::error: {
            // Parsed again once a translation is loaded, to print it translated.
            QCoreApplication app(argc, argv);
            installTranslations();
            // The first parse ran before any translation was loaded; this parse produces the
            // translated output.
            const CommandLine translated = parseCommandLine(argumentList(argc, argv));
            const bool failed = command.action == CommandLine::Action::error;
            print(failed ? stderr : stdout, translated.output);
            // An error prints to stderr and exits with 2; help and version print to stdout and
            // exit with 0.
            return failed ? 2 : 0;
        }
        case CommandLine::Action::render: {
            // Without a usable X display the render falls back to offscreen. The variable is set
            // before QGuiApplication is built, because the platform is read when the application
            // is constructed.
            if (!checkDisplay(qEnvironmentVariable("DISPLAY"), {}, {}).usable)
                qputenv("QT_QPA_PLATFORM", "offscreen");
            QGuiApplication app(argc, argv);
            installTranslations();
            return runRenderCommand(
                RenderRequest{command.renderPath, command.renderSize, command.renderScale});
        }
        case CommandLine::Action::snapshot: {
            QCoreApplication app(argc, argv);
            installTranslations();
            return runSnapshotCommand(command.json);
        }
        case CommandLine::Action::connections: {
            QCoreApplication app(argc, argv);
            installTranslations();
            return runConnectionsCommand(command);
        }
        case CommandLine::Action::endpoints: {
            QCoreApplication app(argc, argv);
            installTranslations();
            return runEndpointsCommand(command);
        }
        case CommandLine::Action::run:
            break;
    }

    noteStartupStep("main");
    const BackendChoice backend = chooseDrawingBackend(command.platform);
    const DisplayCheck display =
        checkDisplay(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"),
                     qEnvironmentVariable("XDG_SESSION_TYPE"));
    // With the layer shell and no usable display, Qt tries Wayland and then offscreen. Any other
    // unusable display ends the run with exit code 1.
    if (backend.backend == DrawingBackend::layerShell && !display.usable) {
        // The settings and the tray go through the toolkit's own Wayland
        // support where it is installed.
        qputenv("QT_QPA_PLATFORM", "wayland;offscreen");
    } else if (!display.usable) {
        // No display for a QApplication, but enough of one to hold a translator.
        QCoreApplication app(argc, argv);
        installTranslations();
        print(stderr, display.message() + QLatin1Char('\n'));
        return 1;
    }
    logLine(appLog(), QStringLiteral("drawing through %1").arg(backend.reason));
    // A usable Wayland session is forced onto xcb whichever backend was chosen; the XWayland
    // limits are logged only for the x11 backend.
    if (display.wayland && display.usable) {
        // What Tesk watches is X11, and so are its settings; XWayland carries them.
        qputenv("QT_QPA_PLATFORM", "xcb");
        if (backend.backend == DrawingBackend::x11)
            logLine(appLog(), QStringLiteral("Wayland session: running through XWayland. Typing "
                                             "rhythm, the application in front and idle time "
                                             "only see X11 applications."));
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tesk"));
    QApplication::setApplicationVersion(QStringLiteral(TESK_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("tesk"));
    // Closing the settings or welcome window must not end the run; only quit() does.
    QApplication::setQuitOnLastWindowClosed(false);
    installTranslations();

    // Caught from before the name is claimed on the bus: a signal that comes
    // while the shell is being made is answered, once the loop runs, by a
    // quit that saves the day, not by the default end.
    TerminationSignals terminationSignals;
    SingleInstance instance;
    // A second start exits with 0 here, and the running instance gets the reopen.
    if (instance.claim() == SingleInstance::Claim::alreadyRunning)
        return 0;

    noteStartupStep("application made");
    AppShell shell(instance, backend.backend);
    noteStartupStep("shell made");
    // Connected after the shell exists; a signal that arrived earlier is answered once the loop
    // runs.
    QObject::connect(&terminationSignals, &TerminationSignals::received, &shell, &AppShell::quit);
    // start() runs before exec(), so the wallpaper is built before the first events are handled.
    shell.start();
    return app.exec();
}

}  // namespace tesk
