/*
 * Supplies a quotation per six-hour window, trying two web services on a worker and falling back
 * to the stored quote or a built-in list. fetch reuses the stored quote when its window is the
 * current one; otherwise it queues the caller, and only the first waiter starts a request. finish
 * stores and saves a fetched quote and answers every waiter; load reads the saved quote back at
 * construction.
 */
#include "context/QuoteService.h"

#include "context/LocalDay.h"
#include "platform/JsonFields.h"

#include <QJsonObject>
#include <array>
#include <cmath>

namespace tesk {

namespace {

// 2001-01-01 00:00 UTC, the epoch of the stored window.
constexpr qint64 referenceDateMSecs = 978307200000;
// A quote longer than this is not a quotation.
constexpr qsizetype maxQuoteLength = 1000;

// Built once, on first use, and shared by every builtIn call.
const std::array<QuoteInfo, QuoteService::builtInCount>& builtInQuotes() {
    static const std::array<QuoteInfo, QuoteService::builtInCount> quotes{{
        {QStringLiteral("Well done is better than well said."),
         QStringLiteral("Benjamin Franklin")},
        {QStringLiteral("The journey of a thousand miles begins with one step."),
         QStringLiteral("Lao Tzu")},
        {QStringLiteral("It does not matter how slowly you go as long as you do not stop."),
         QStringLiteral("Confucius")},
        {QStringLiteral("Do what you can, with what you have, where you are."),
         QStringLiteral("Theodore Roosevelt")},
        {QStringLiteral("Energy and persistence conquer all things."),
         QStringLiteral("Benjamin Franklin")},
        {QStringLiteral("Nothing will work unless you do."), QStringLiteral("Maya Angelou")},
        {QStringLiteral("Act as if what you do makes a difference. It does."),
         QStringLiteral("William James")},
        {QStringLiteral("Wherever you go, go with all your heart."), QStringLiteral("Confucius")},
        {QStringLiteral("Time is what we want most, but what we use worst."),
         QStringLiteral("William Penn")},
        {QStringLiteral("Little by little, one travels far."), QStringLiteral("J. R. R. Tolkien")},
        {QStringLiteral("Simplicity is the ultimate sophistication."),
         QStringLiteral("Leonardo da Vinci")},
        {QStringLiteral("He who has a why to live can bear almost any how."),
         QStringLiteral("Friedrich Nietzsche")},
        {QStringLiteral("Rest is not idleness."), QStringLiteral("John Lubbock")},
        {QStringLiteral("The best way out is always through."), QStringLiteral("Robert Frost")},
    }};
    return quotes;
}

// Both fields must be present, the text must not be blank, and neither may exceed maxQuoteLength
// before trimming.
std::optional<QuoteInfo> readQuote(const nlohmann::json& object, const char* textKey,
                                   const char* authorKey) {
    const std::optional<QString> text = jsonfield::string(object, textKey);
    const std::optional<QString> author = jsonfield::string(object, authorKey);
    if (!text || !author || text->trimmed().isEmpty() || text->size() > maxQuoteLength ||
        author->size() > maxQuoteLength)
        return std::nullopt;
    return QuoteInfo{text->trimmed(), author->trimmed()};
}

std::optional<QuoteInfo> fetchZenQuotes(const QString& base, const HttpOptions& options) {
    const JsonResult answer = ProviderHTTP::json(base + QStringLiteral("/api/random"), {}, options);
    return answer.value ? QuoteService::zenQuote(*answer.value) : std::nullopt;
}

std::optional<QuoteInfo> fetchQuotable(const QString& base, const HttpOptions& options) {
    const JsonResult answer = ProviderHTTP::json(base + QStringLiteral("/random"), {}, options);
    return answer.value ? QuoteService::quotableQuote(*answer.value) : std::nullopt;
}

}  // namespace

std::optional<QuoteInfo> QuoteService::zenQuote(const nlohmann::json& answer) {
    if (!answer.is_array() || answer.empty())
        return std::nullopt;
    std::optional<QuoteInfo> quote = readQuote(answer.front(), "q", "a");
    // When rate-limited the service answers with a notice dressed as a quote
    // of its own.
    if (quote && quote->author.compare(QLatin1String("zenquotes.io"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return quote;
}

std::optional<QuoteInfo> QuoteService::quotableQuote(const nlohmann::json& answer) {
    return readQuote(answer, "content", "author");
}

QuoteService::QuoteService(WebClient& web, const Clock& clock, DefaultsStore& defaults,
                           QObject* parent)
    : QObject(parent), web_(web), clock_(clock), defaults_(defaults) {
    load();
}

QDateTime QuoteService::windowStart(const QDateTime& d) {
    const QDateTime dayStart = startOfLocalDay(d);
    if (!dayStart.isValid())
        return d;
    // Whole hours elapsed since the start of the day, clamped at 0: 14:35 on an ordinary day gives
    // 14, rounded down to 12, so the window starts at 12:00. The step adds elapsed seconds, so on
    // a day with a clock change the windows fall off the usual wall-clock hours.
    const qint64 hours = std::max<qint64>(0, dayStart.secsTo(d) / 3600);
    const QDateTime start = dayStart.addSecs(hours / 6 * 6 * 3600);
    return start.isValid() ? start : dayStart;
}

QuoteInfo QuoteService::builtIn(const QDateTime& windowStart) {
    // Counts six-hour periods since the Unix epoch, so windows 21600 seconds apart step through
    // the list in order; 43200 seconds gives n = 2 and the third quote.
    const qint64 n = windowStart.toSecsSinceEpoch() / 21600;
    qint64 index = n % builtInCount;
    // The C++ remainder keeps the sign of a negative n: n = -1 gives -1, moved to 13, the last
    // quote.
    if (index < 0)
        index += builtInCount;
    return builtInQuotes()[size_t(index)];
}

void QuoteService::fetch(Completion done) {
    const QDateTime window = windowStart(clock_.now());
    // The stored window must be the same instant as the current one; otherwise a new quote is
    // fetched.
    if (stored_ && stored_->window.toMSecsSinceEpoch() == window.toMSecsSinceEpoch()) {
        web_.later(this, [this, done = std::move(done)] { done(stored_->quote); });
        return;
    }
    waiting_.push_back(std::move(done));
    if (waiting_.size() > 1)
        return;
    const QString zenQuotes = web_.endpoints().zenQuotes;
    const QString quotable = web_.endpoints().quotable;
    const HttpOptions options = web_.options();
    web_.run<std::optional<QuoteInfo>>(
        this,
        [zenQuotes, quotable, options]() -> std::optional<QuoteInfo> {
            // ZenQuotes first; Quotable is asked only when that yields nothing usable, including a
            // rate-limit notice.
            if (std::optional<QuoteInfo> quote = fetchZenQuotes(zenQuotes, options))
                return quote;
            return fetchQuotable(quotable, options);
        },
        [this, window](std::optional<QuoteInfo> quote) { finish(window, quote); });
}

void QuoteService::finish(const QDateTime& window, const std::optional<QuoteInfo>& fetched) {
    QuoteInfo quote;
    // Only a fetched quote replaces the stored one and is saved; a failed window is not recorded,
    // so the next fetch in that window tries again.
    if (fetched) {
        stored_ = Stored{window, *fetched};
        save();
        quote = *fetched;
    } else {
        // Failure answers with the previous window's quote when there is one, else the built-in
        // pick for this window, so waiters always get a quote.
        quote = stored_ ? stored_->quote : builtIn(window);
    }
    const std::vector<Completion> waiting = std::exchange(waiting_, {});
    for (const Completion& done : waiting)
        done(quote);
}

// Any missing or mistyped field leaves stored_ empty; nothing is partly loaded.
void QuoteService::load() {
    const std::optional<QJsonValue> data = defaults_.dataValue(quoteCacheKey);
    if (!data || !data->isObject())
        return;
    const QJsonObject object = data->toObject();
    const QJsonValue window = object.value(QStringLiteral("window"));
    const QJsonObject quote = object.value(QStringLiteral("quote")).toObject();
    const QJsonValue text = quote.value(QStringLiteral("text"));
    const QJsonValue author = quote.value(QStringLiteral("author"));
    // A non-finite number is rejected, and the bound of 1e11 seconds keeps the conversion to
    // milliseconds within qint64.
    if (!window.isDouble() || !std::isfinite(window.toDouble()) ||
        std::abs(window.toDouble()) > 1e11 || !text.isString() || !author.isString())
        return;
    // Seconds since the reference date become epoch milliseconds: a window of 1.5 lands 1500 ms
    // after the reference.
    const qint64 msecs = referenceDateMSecs + std::llround(window.toDouble() * 1000.0);
    stored_ = Stored{QDateTime::fromMSecsSinceEpoch(msecs), {text.toString(), author.toString()}};
}

void QuoteService::save() const {
    // Called only from finish right after stored_ is set, so the dereference has a value;
    // milliseconds become fractional seconds since the reference, the inverse of load.
    const double window = double(stored_->window.toMSecsSinceEpoch() - referenceDateMSecs) / 1000.0;
    defaults_.setData(
        quoteCacheKey,
        QJsonObject{{QStringLiteral("window"), window},
                    {QStringLiteral("quote"),
                     QJsonObject{{QStringLiteral("text"), stored_->quote.text},
                                 {QStringLiteral("author"), stored_->quote.author}}}});
}

}  // namespace tesk
