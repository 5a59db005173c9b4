#include "settings/SettingsController.h"

#include "settings/PermissionsManager.h"
#include "settings/PermissionsPane.h"
#include "settings/SettingsWindow.h"

namespace tesk {

SettingsController::SettingsController(SettingsContext context, QObject* parent)
    : QObject(parent), context_(std::move(context)) {}

SettingsController::~SettingsController() = default;

void SettingsController::open() {
    context_.services.sendEvent(QStringLiteral("settings_opened"), {});
    if (!window_)
        build();
    window_->present();
}

void SettingsController::build() {
    window_ = std::make_unique<SettingsWindow>();
    connect(window_.get(), &SettingsWindow::tabViewed, this, [this](SettingsTab tab) {
        context_.services.sendEvent(QStringLiteral("settings_tab_viewed"),
                                    {{QStringLiteral("tab"), rawValue(tab)}});
    });
    window_->addPane(SettingsTab::permissions, makePermissionsPane(context_));
    if (context_.permissions)
        connect(window_.get(), &SettingsWindow::aboutToShow, context_.permissions,
                &PermissionsManager::refresh);
}

}  // namespace tesk
