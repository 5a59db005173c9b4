#pragma once

#include "settings/SettingsContext.h"

#include <QElapsedTimer>
#include <QObject>
#include <memory>

namespace tesk {

class SettingsWindow;

// Makes the settings window on first use and brings the same one back each
// time after: never two.
class SettingsController : public QObject {
    Q_OBJECT
public:
    explicit SettingsController(SettingsContext context, QObject* parent = nullptr);
    ~SettingsController() override;

    // Sends "settings_opened", then shows the window (made now if need be).
    void open();
    // Null until first opened.
    SettingsWindow* window() const { return window_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();

    SettingsContext context_;
    // From open() to the window on screen, for the debug log.
    QElapsedTimer opening_;
    std::unique_ptr<SettingsWindow> window_;
};

}  // namespace tesk
