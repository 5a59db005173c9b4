#pragma once

#include "context/WebClient.h"
#include "model/ContextRecords.h"
#include "seams/Clock.h"

#include <QObject>
#include <functional>
#include <optional>
#include <vector>

namespace tesk {

// One historical event of today's date, fetched once a day and kept for the
// run. The pick moves on day by day.
class OnThisDayService : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(std::optional<OnThisDayInfo>)>;

    OnThisDayService(WebClient& web, const Clock& clock, QObject* parent = nullptr);

    // `done` runs exactly once, on the main thread, from the event loop: with
    // today's event, or else the last good one (possibly an earlier day's, or
    // none). A fetch while one is under way waits for it.
    void fetch(Completion done);

    const std::optional<OnThisDayInfo>& cached() const { return cached_; }
    const std::optional<QDateTime>& lastFetchDay() const { return lastFetchDay_; }

    static QString eventsUrl(const QString& base, const QDate& date);
    // The event of an answer's list that falls to `dayOfYear`; none when it
    // has no year or no text, or is too long to be one.
    static std::optional<OnThisDayInfo> pickEvent(const nlohmann::json& answer, int dayOfYear);

private:
    void finish(const QDateTime& day, const std::optional<OnThisDayInfo>& event);

    WebClient& web_;
    const Clock& clock_;
    std::optional<OnThisDayInfo> cached_;
    std::optional<QDateTime> lastFetchDay_;
    std::vector<Completion> waiting_;
};

}  // namespace tesk
