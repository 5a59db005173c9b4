#pragma once

#include "seams/DesktopNotifier.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace tesk {

// Tells the user about problems once each: every new one on a log line of
// its own and, together with the others found at the same time, in one
// desktop notification. A problem that still stands at the next check is not
// told again; one that went away and comes back is.
class ProblemTeller {
public:
    // `notifier` may be null (no desktop notifications).
    ProblemTeller(DesktopNotifier* notifier, QString summary);

    // `standing`: every problem there is now.
    void update(const QStringList& standing);

private:
    DesktopNotifier* notifier_;
    QString summary_;
    QSet<QString> told_;
};

}  // namespace tesk
