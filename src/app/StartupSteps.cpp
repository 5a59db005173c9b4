#include "app/StartupSteps.h"

#include "platform/Log.h"

#include <QElapsedTimer>

namespace tesk {

void noteStartupStep(const char* step) {
    static QElapsedTimer sinceFirst;
    if (!sinceFirst.isValid())
        sinceFirst.start();
    logDetail(appLog(), QStringLiteral("start-up: %1 at %2 ms")
                            .arg(QLatin1String(step))
                            .arg(sinceFirst.nsecsElapsed() / 1e6, 0, 'f', 1));
}

}  // namespace tesk
