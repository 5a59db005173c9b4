/*
 * Fetches one historical event for today's date, at most once per local day while answers succeed.
 * fetch either replies from the cache through the web client's later queue or queues the caller
 * and, for the first waiter only, runs the request on a worker. finish stores a good result and
 * answers every queued caller. A failed fetch leaves the cache and its day untouched, so the next
 * call tries again.
 */
#include "context/OnThisDayService.h"

#include "context/LocalDay.h"
#include "platform/JsonFields.h"

namespace tesk {

namespace {

constexpr qsizetype maxTextLength = 2000;

}  // namespace

std::optional<OnThisDayInfo> OnThisDayService::pickEvent(const nlohmann::json& answer,
                                                         int dayOfYear) {
    const nlohmann::json* events = jsonfield::member(answer, "events");
    if (!events || !events->is_array() || events->empty())
        return std::nullopt;
    // The day of year rotates through the list: with 10 events, day 45 picks index 5 and day 46
    // index 6.
    const nlohmann::json& event = (*events)[size_t(dayOfYear) % events->size()];
    const std::optional<QString> year = jsonfield::string(event, "year");
    const std::optional<QString> description = jsonfield::string(event, "description");
    if (!year || !description || description->trimmed().isEmpty() ||
        description->size() > maxTextLength || year->size() > 32)
        return std::nullopt;
    return OnThisDayInfo{year->trimmed(), description->trimmed()};
}

OnThisDayService::OnThisDayService(WebClient& web, const Clock& clock, QObject* parent)
    : QObject(parent), web_(web), clock_(clock) {}

QString OnThisDayService::eventsUrl(const QString& base, const QDate& date) {
    return base +
           QStringLiteral("/on-this-day/%1/%2/events.json").arg(date.month()).arg(date.day());
}

void OnThisDayService::fetch(Completion done) {
    const QDateTime now = clock_.now();
    const QDateTime today = startOfLocalDay(now);
    // Even a cache hit replies through later, so done never runs inside this call.
    if (cached_ && lastFetchDay_ && *lastFetchDay_ == today) {
        web_.later(this, [this, done = std::move(done)] { done(cached_); });
        return;
    }
    const QDate date = now.date();
    if (!date.isValid()) {
        web_.later(this, [this, done = std::move(done)] { done(cached_); });
        return;
    }
    waiting_.push_back(std::move(done));
    // Later callers only join the queue; the one running request answers them all.
    if (waiting_.size() > 1)
        return;
    const QString url = eventsUrl(web_.endpoints().onThisDay, date);
    const int dayOfYear = std::max(0, date.dayOfYear());
    const HttpOptions options = web_.options();
    web_.run<std::optional<OnThisDayInfo>>(
        this,
        [url, dayOfYear, options]() -> std::optional<OnThisDayInfo> {
            const JsonResult answer = ProviderHTTP::json(url, {}, options);
            return answer.value ? pickEvent(*answer.value, dayOfYear) : std::nullopt;
        },
        [this, today](std::optional<OnThisDayInfo> event) { finish(today, event); });
}

void OnThisDayService::finish(const QDateTime& day, const std::optional<OnThisDayInfo>& event) {
    if (event) {
        cached_ = event;
        lastFetchDay_ = day;
    }
    // The queue is emptied before the callbacks run, so a callback that calls fetch again starts a
    // fresh request instead of joining this finished one.
    const std::vector<Completion> waiting = std::exchange(waiting_, {});
    for (const Completion& done : waiting)
        done(cached_);
}

}  // namespace tesk
