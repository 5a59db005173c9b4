/*
 * Collects the lines handed to the log sink into one shared list guarded by a mutex. Construction
 * clears the list and installs the sink, destruction removes it, and readers take a copy under the
 * same lock.
 */
#include "support/LogCapture.h"

#include "platform/Log.h"

#include <mutex>

namespace tesk::test {

namespace {
std::mutex g_mutex;
QStringList g_lines;
void capture(const QString& line) {
    std::lock_guard lock(g_mutex);
    g_lines.append(line);
}
}  // namespace

LogCapture::LogCapture() {
    std::lock_guard lock(g_mutex);
    g_lines.clear();
    setLogSink(&capture);
}

LogCapture::~LogCapture() {
    setLogSink(nullptr);
}

QStringList LogCapture::lines() const {
    std::lock_guard lock(g_mutex);
    return g_lines;
}

bool LogCapture::contains(const QString& fragment) const {
    const QStringList all = lines();
    for (const QString& line : all) {
        if (line.contains(fragment))
            return true;
    }
    return false;
}

}  // namespace tesk::test
