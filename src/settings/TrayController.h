#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace tesk {

// The item in the system tray and its menu:
//
//   Tesk                                  (a heading)
//   Settings & Permissions…     Ctrl+,
//   Check for Updates…
//   Everything stays on your computer     (a note)
//   Quit Tesk                   Ctrl+Q
//
// A left click on the icon opens the settings, as the desktop's other tray
// items do. The icon follows the panel's light or dark scheme.
class TrayController : public QObject {
    Q_OBJECT
public:
    struct Commands {
        std::function<void()> openSettings;
        std::function<void()> checkForUpdates;
        std::function<void()> quit;
    };

    explicit TrayController(Commands commands, QObject* parent = nullptr);
    ~TrayController() override;

    // Shows the icon; without a tray host says so in the log, and Tesk
    // keeps running (a second start reaches it).
    void show();

    QMenu* menu() const { return menu_.get(); }
    QSystemTrayIcon* icon() const { return icon_; }
    QAction* settingsAction() const { return settings_; }
    QAction* updatesAction() const { return updates_; }
    QAction* quitAction() const { return quit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateIcon();

    Commands commands_;
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* icon_ = nullptr;
    QAction* settings_ = nullptr;
    QAction* updates_ = nullptr;
    QAction* quit_ = nullptr;
};

}  // namespace tesk
