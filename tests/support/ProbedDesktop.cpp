/*
 * Builds the stores and desktop helpers a window probe uses, in member declaration order. That
 * order puts defaults before preferences reads it, and x11 before spaces and identities use it.
 * The functions below turn screens and desktops into JSON for probe answers.
 */
#include "support/ProbedDesktop.h"

#include <QGuiApplication>
#include <QScreen>

namespace tesk::test {

ProbedDesktop::ProbedDesktop(const QString& defaultsPath)
    : defaults(defaultsPath),
      preferences(defaults, bus, UnitSystem::metric),
      state(QDateTime::currentDateTime()),
      spaces(x11.workspaces()),
      identities(&x11) {}

QJsonArray ProbedDesktop::screensJson() {
    QJsonArray list;
    for (QScreen* screen : QGuiApplication::screens()) {
        list.append(QJsonObject{
            {"name", screen->name()},
            {"persistentId", identities.persistentId(*screen).value_or(QString())},
            {"geometry", rectJson(screen->geometry())},
        });
    }
    return list;
}

QJsonArray ProbedDesktop::desktopsJson() const {
    QJsonArray list;
    for (const DesktopSpace& space : spaces.snapshot().desktops)
        list.append(QJsonObject{{"index", space.index}, {"current", space.isCurrent}});
    return list;
}

QJsonObject rectJson(const QRect& r) {
    return {{"x", r.x()}, {"y", r.y()}, {"w", r.width()}, {"h", r.height()}};
}

}  // namespace tesk::test
