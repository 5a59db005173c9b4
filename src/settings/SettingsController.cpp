#include "settings/SettingsController.h"

#include "settings/AboutPane.h"
#include "settings/GeneralPane.h"
#include "settings/LayoutPane.h"
#include "settings/PetPane.h"
#include "settings/SettingsWindow.h"
#include "settings/WidgetsPane.h"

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
    window_->addPane(SettingsTab::display, makeWidgetsPane(context_));
    window_->addPane(SettingsTab::layout, makeLayoutPane(context_));
    window_->addPane(SettingsTab::about, makeAboutPane(context_));
    window_->addPane(SettingsTab::general, makeGeneralPane(context_));
    window_->addPane(SettingsTab::pet, makePetPane(context_));
    connect(window_.get(), &SettingsWindow::tabViewed, this, [this](SettingsTab tab) {
        context_.services.sendEvent(QStringLiteral("settings_tab_viewed"),
                                    {{QStringLiteral("tab"), rawValue(tab)}});
    });
}

}  // namespace tesk
