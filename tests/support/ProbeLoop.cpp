/*
 * Reads standard input as it arrives, splits it into newline-ended lines and hands each trimmed
 * line to the handler. Each answer is written with a newline and flushed at once, so the test
 * reading the pipe sees it. A partial line waits in `pending` for more input.
 */
#include "support/ProbeLoop.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <unistd.h>
#include <cstdio>

namespace tesk::test {

int runProbeLoop(const std::function<QByteArray(const QString&)>& handle) {
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // End of input or a read error quits the event loop, which makes exec return.
        if (count <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, count);
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            const QByteArray answer = handle(line) + '\n';
            std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
            std::fflush(stdout);
        }
    });
    return QCoreApplication::exec();
}

}  // namespace tesk::test
