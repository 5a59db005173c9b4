#pragma once

#include <QObject>
#include <QString>

namespace tesk {

// Names of the process-wide change notifications.
namespace notifications {
inline const QString preferencesChanged = QStringLiteral("vimo.preferences.changed");
inline const QString displaySelectionChanged = QStringLiteral("vimo.display.changed");
inline const QString desktopSelectionChanged = QStringLiteral("vimo.desktop.changed");
inline const QString petDisplaySelectionChanged = QStringLiteral("vimo.pet.display.changed");
inline const QString petDesktopSelectionChanged = QStringLiteral("vimo.pet.desktop.changed");
inline const QString integrationsChanged = QStringLiteral("vimo.integrations.changed");
}  // namespace notifications

// The in-process notification centre: a post is delivered synchronously to
// every receiver connected to `posted`. Everything posts on the main thread.
class NotificationBus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void post(const QString& name) { emit posted(name); }

signals:
    void posted(const QString& name);
};

}  // namespace tesk
