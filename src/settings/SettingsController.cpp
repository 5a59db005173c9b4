#include "settings/SettingsController.h"

#include "platform/FreedMemory.h"
#include "platform/Log.h"
#include "settings/AboutPane.h"
#include "settings/GeneralPane.h"
#include "settings/IntegrationsPane.h"
#include "settings/LayoutPane.h"
#include "settings/PermissionsManager.h"
#include "settings/PermissionsPane.h"
#include "settings/PetPane.h"
#include "settings/SettingsWindow.h"
#include "settings/WidgetsPane.h"

#include <QEvent>
#include <QPixmapCache>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

namespace tesk {

SettingsController::SettingsController(SettingsContext context, QObject* parent)
    : QObject(parent), context_(std::move(context)) {}

SettingsController::~SettingsController() {
    delete window_.data();
}

SettingsWindow* SettingsController::window() const {
    return window_.data();
}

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
    window_ = new SettingsWindow;
    const std::pair<SettingsTab, QWidget* (*)(SettingsContext&)> panes[] = {
        {SettingsTab::general, &makeGeneralPane},
        {SettingsTab::integrations, &makeIntegrationsPane},
        {SettingsTab::display, &makeWidgetsPane},
        {SettingsTab::layout, &makeLayoutPane},
        {SettingsTab::pet, &makePetPane},
        {SettingsTab::permissions, &makePermissionsPane},
        {SettingsTab::about, &makeAboutPane},
    };
    for (const auto& [tab, make] : panes)
        window_->addPane(tab, [this, make = make] {
            QWidget* pane = make(context_);
            if (auto* integrations = qobject_cast<IntegrationsPane*>(pane))
                integrations->select(integrationsSelection_);
            drafts_.giveTo(*pane);
            return pane;
        });
    window_->showTab(lastTab_);
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), window_);
    connect(quit, &QShortcut::activated, this, [this] { context_.services.quit(); });
    connect(window_, &SettingsWindow::closed, this, &SettingsController::release);
    connect(window_, &SettingsWindow::tabViewed, this, [this](SettingsTab tab) {
        context_.services.sendEvent(QStringLiteral("settings_tab_viewed"),
                                    {{QStringLiteral("tab"), rawValue(tab)}});
    });
    if (context_.permissions)
        connect(window_, &SettingsWindow::aboutToShow, context_.permissions,
                &PermissionsManager::refresh);
}

void SettingsController::release() {
    if (!window_)
        return;
    lastTab_ = window_->currentTab();
    if (const auto* integrations = window_->findChild<IntegrationsPane*>())
        integrationsSelection_ = integrations->selection();
    drafts_.takeFrom(*window_);
    // A widget tells it is destroyed before its children go: the memory is
    // handed back on the next turn of the event loop, once all of it is free.
    connect(window_, &QObject::destroyed, this, [this] {
        QTimer::singleShot(0, this, [] {
            QPixmapCache::clear();
            returnFreedMemoryToTheSystem();
        });
    });
    window_->deleteLater();
    window_ = nullptr;
}

}  // namespace tesk
