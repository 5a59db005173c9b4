/*
 * Builds the program's file locations from the XDG environment variables, falling back to folders
 * under the home directory.
 */
#include "platform/XdgPaths.h"

#include <QDir>

namespace tesk::xdg {

namespace {
// The XDG base-directory rules: an unset or relative value is ignored.
QString fromEnv(const char* name, const QString& fallbackBelowHome) {
    // An empty or relative value falls back to home plus the given folder, so XDG_CONFIG_HOME=cfg
    // yields the home path followed by /.config.
    const QString value = qEnvironmentVariable(name);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + QLatin1Char('/') + fallbackBelowHome;
}
}  // namespace

QString configHome() {
    return fromEnv("XDG_CONFIG_HOME", QStringLiteral(".config"));
}
QString dataHome() {
    return fromEnv("XDG_DATA_HOME", QStringLiteral(".local/share"));
}
QString defaultsFile() {
    return configHome() + QStringLiteral("/Vimo/defaults.json");
}
QString dataFolder() {
    return dataHome() + QStringLiteral("/Vimo");
}
QString runtimeFolder() {
    // XDG_RUNTIME_DIR has no home fallback of its own, so an unusable value falls to the
    // cache-home rules instead.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return QDir::cleanPath(runtime) + QStringLiteral("/tesk");
    return fromEnv("XDG_CACHE_HOME", QStringLiteral(".cache")) + QStringLiteral("/tesk");
}
QString autostartFile() {
    return configHome() + QStringLiteral("/autostart/tesk.desktop");
}

}  // namespace tesk::xdg
