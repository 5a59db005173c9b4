/*
 * Polls a condition while pumping the Qt event loop for up to 20 ms per round, sleeping 5 ms
 * between rounds.
 */
#include "support/Eventually.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace tesk::test {

bool eventually(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Checked before the deadline, so even a zero timeout tests it once.
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
}

void runEventsFor(int milliseconds) {
    eventually([] { return false; }, milliseconds);
}

}  // namespace tesk::test
