#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace tesk::test {

// A private desktop for one test: an Xvfb server, a session bus and, when
// asked, openbox as the window manager and trayer as the system tray. All of
// it ends with the object. A part that does not come up fails the test that
// asked for it, naming the part, and leaves the session not ready.
class DesktopSession {
public:
    struct Options {
        bool windowManager = true;
        bool trayHost = true;
    };
    explicit DesktopSession(Options options);
    DesktopSession() : DesktopSession(Options{}) {}
    ~DesktopSession();

    bool isReady() const { return ready_; }
    const QString& display() const { return display_; }
    const QString& busAddress() const { return busAddress_; }
    // The environment of a program started in this session, with its own
    // home and XDG folders below `home`.
    QProcessEnvironment environment(const QString& home) const;

private:
    QProcess* spawn(const QString& program, const QStringList& arguments);
    bool startX();
    bool startBus();
    bool cameUp(const QString& program, const std::function<bool()>& isUp);

    std::vector<std::unique_ptr<QProcess>> processes_;
    QString display_;
    QString busAddress_;
    bool ready_ = false;
};

// True when some window of `windowClass` exists on `display` (xdotool).
bool hasWindowOfClass(const QString& display, const QString& windowClass);

}  // namespace tesk::test
