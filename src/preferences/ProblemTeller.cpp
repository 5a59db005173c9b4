/*
 * Logs each problem not already in the set told by the last update, and sends all such new
 * problems together in one desktop notification when there is a notifier.
 */
#include "preferences/ProblemTeller.h"

#include "platform/Log.h"

namespace tesk {

ProblemTeller::ProblemTeller(DesktopNotifier* notifier, QString summary)
    : notifier_(notifier), summary_(std::move(summary)) {}

void ProblemTeller::update(const QStringList& standing) {
    QStringList fresh;
    for (const QString& problem : standing) {
        // The second check keeps a problem listed twice in `standing` from being told twice.
        if (!told_.contains(problem) && !fresh.contains(problem))
            fresh.append(problem);
    }
    told_ = QSet<QString>(standing.begin(), standing.end());
    if (fresh.isEmpty())
        return;
    for (const QString& problem : fresh)
        logLine(settingsLog(), problem);
    if (notifier_)
        notifier_->notify(summary_, fresh.join(QLatin1Char('\n')));
}

}  // namespace tesk
