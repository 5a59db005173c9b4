#pragma once

#include "settings/SettingsContext.h"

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

private:
    void build();

    SettingsContext context_;
    std::unique_ptr<SettingsWindow> window_;
};

}  // namespace tesk
