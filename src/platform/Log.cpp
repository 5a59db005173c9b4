#include "platform/Log.h"

#include <atomic>
#include <cstdio>

namespace tesk {

Q_LOGGING_CATEGORY(platformLog, "tesk.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(storageLog, "tesk.storage", QtWarningMsg)
Q_LOGGING_CATEGORY(monitorsLog, "tesk.monitors", QtWarningMsg)
Q_LOGGING_CATEGORY(contextLog, "tesk.context", QtWarningMsg)
Q_LOGGING_CATEGORY(integrationsLog, "tesk.integrations", QtWarningMsg)
Q_LOGGING_CATEGORY(settingsLog, "tesk.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(wallpaperLog, "tesk.wallpaper", QtWarningMsg)
Q_LOGGING_CATEGORY(petLog, "tesk.pet", QtWarningMsg)
Q_LOGGING_CATEGORY(appLog, "tesk.app", QtWarningMsg)

namespace {

std::atomic<LogSink> g_sink{nullptr};

void emitLine(const QString& line) {
    if (LogSink sink = g_sink.load()) {
        sink(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

}  // namespace

void setLogSink(LogSink sink) {
    g_sink.store(sink);
}

void logLine(const QLoggingCategory& category, const QString& message) {
    if (category.isWarningEnabled())
        emitLine(QStringLiteral("[Vimo] ") + message);
}

void logDetail(const QLoggingCategory& category, const QString& message) {
    if (category.isDebugEnabled())
        emitLine(QStringLiteral("[Vimo] (") + QLatin1String(category.categoryName()) +
                 QStringLiteral(") ") + message);
}

}  // namespace tesk
