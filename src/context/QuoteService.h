#pragma once

#include "context/WebClient.h"
#include "model/ContextRecords.h"
#include "platform/DefaultsStore.h"
#include "seams/Clock.h"

#include <QObject>
#include <functional>
#include <optional>
#include <vector>

namespace tesk {

// Data: the quote of the current six-hour window, {"window": seconds since
// 2001-01-01 00:00 UTC, "quote": {"text": text, "author": text}}.
inline const QString quoteCacheKey = QStringLiteral("vimo.quote.cache");

// A quotation that changes every six hours: from ZenQuotes, else Quotable,
// else the previous window's quote, else one of a built-in list. The quote
// of a window is kept in the defaults store across restarts.
class QuoteService : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(std::optional<QuoteInfo>)>;
    struct Stored {
        QDateTime window;
        QuoteInfo quote;
    };
    static constexpr int builtInCount = 14;

    // Reads the stored quote from `defaults`.
    QuoteService(WebClient& web, const Clock& clock, DefaultsStore& defaults,
                 QObject* parent = nullptr);

    // `done` runs exactly once, on the main thread, from the event loop, with
    // a quote (never none). A fetch while one is under way waits for it.
    void fetch(Completion done);

    const std::optional<Stored>& stored() const { return stored_; }

    // The start of the six-hour window of `d`: 0, 6, 12 or 18 elapsed hours
    // after the start of d's day, in d's time zone.
    static QDateTime windowStart(const QDateTime& d);
    static QuoteInfo builtIn(const QDateTime& windowStart);

    // The quote of a ZenQuotes answer (a list) or a Quotable answer (an
    // object); none when it lacks a text or an author, or is too long.
    static std::optional<QuoteInfo> zenQuote(const nlohmann::json& answer);
    static std::optional<QuoteInfo> quotableQuote(const nlohmann::json& answer);

private:
    void finish(const QDateTime& window, const std::optional<QuoteInfo>& fetched);
    void load();
    void save() const;

    WebClient& web_;
    const Clock& clock_;
    DefaultsStore& defaults_;
    std::optional<Stored> stored_;
    std::vector<Completion> waiting_;
};

}  // namespace tesk
