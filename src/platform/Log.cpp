#include "platform/Log.h"

#include <atomic>
#include <cstdio>

namespace tesk {

namespace {
std::atomic<LogSink> g_sink{nullptr};
}

void setLogSink(LogSink sink) {
    g_sink.store(sink);
}

void logLine(const QString& message) {
    const QString line = QStringLiteral("[Vimo] ") + message;
    if (LogSink sink = g_sink.load()) {
        sink(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

}  // namespace tesk
