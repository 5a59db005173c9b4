#pragma once

#include "settings/FieldDrafts.h"
#include "settings/IntegrationsPane.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsTab.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

namespace tesk {

class SettingsWindow;

// Makes the settings window when it is asked for and brings the same one
// back while it is open: never two. A closed window is freed (a wallpaper
// runs all day; the window is open a few minutes of it); the next one opens
// on the pane last shown (the Integrations pane on the page it showed),
// with what was typed and not yet applied.
class SettingsController : public QObject {
    Q_OBJECT
public:
    explicit SettingsController(SettingsContext context, QObject* parent = nullptr);
    ~SettingsController() override;

    // Sends "settings_opened", then shows the window (made now if need be).
    void open();
    // Null while no window is open.
    SettingsWindow* window() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void release();

    SettingsContext context_;
    // From open() to the window on screen, for the debug log.
    QElapsedTimer opening_;
    QPointer<SettingsWindow> window_;
    SettingsTab lastTab_ = SettingsTab::general;
    FieldDrafts drafts_;
    IntegrationsPane::Selection integrationsSelection_;
};

}  // namespace tesk
