#include "settings/SettingsController.h"

#include "platform/Log.h"
#include "settings/AboutPane.h"
#include "settings/GeneralPane.h"
#include "settings/LayoutPane.h"
#include "settings/PermissionsManager.h"
#include "settings/PermissionsPane.h"
#include "settings/PetPane.h"
#include "settings/SettingsWindow.h"
#include "settings/WidgetsPane.h"

#include <QEvent>
#include <QShortcut>
#include <QWindow>

namespace tesk {

SettingsController::SettingsController(SettingsContext context, QObject* parent)
    : QObject(parent), context_(std::move(context)) {}

SettingsController::~SettingsController() = default;

void SettingsController::open() {
    opening_.start();
    context_.services.sendEvent(QStringLiteral("settings_opened"), {});
    if (!window_)
        build();
    window_->present();
    QWindow* handle = window_->windowHandle();
    if (!handle)
        return;
    if (handle->isExposed()) {
        // It was on screen already: only raised.
        opening_.invalidate();
        return;
    }
    handle->removeEventFilter(this);
    handle->installEventFilter(this);
}

bool SettingsController::eventFilter(QObject* watched, QEvent* event) {
    auto* handle = qobject_cast<QWindow*>(watched);
    if (handle && event->type() == QEvent::Expose && handle->isExposed() && opening_.isValid()) {
        logDetail(settingsLog(),
                  QStringLiteral("settings window shown %1 ms after it was asked for")
                      .arg(opening_.elapsed()));
        opening_.invalidate();
    }
    return QObject::eventFilter(watched, event);
}

void SettingsController::build() {
    window_ = std::make_unique<SettingsWindow>();
    const std::pair<SettingsTab, QWidget* (*)(SettingsContext&)> panes[] = {
        {SettingsTab::general, &makeGeneralPane},         {SettingsTab::display, &makeWidgetsPane},
        {SettingsTab::layout, &makeLayoutPane},           {SettingsTab::pet, &makePetPane},
        {SettingsTab::permissions, &makePermissionsPane}, {SettingsTab::about, &makeAboutPane},
    };
    for (const auto& [tab, make] : panes)
        window_->addPane(tab, [this, make = make] { return make(context_); });
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), window_.get());
    connect(quit, &QShortcut::activated, this, [this] { context_.services.quit(); });
    connect(window_.get(), &SettingsWindow::tabViewed, this, [this](SettingsTab tab) {
        context_.services.sendEvent(QStringLiteral("settings_tab_viewed"),
                                    {{QStringLiteral("tab"), rawValue(tab)}});
    });
    if (context_.permissions)
        connect(window_.get(), &SettingsWindow::aboutToShow, context_.permissions,
                &PermissionsManager::refresh);
}

}  // namespace tesk
