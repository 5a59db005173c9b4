// Every connected service's client, fed the services' answers: a selector
// byte picks the client, then each request it sends is answered by the next
// piece of the input: a status byte and a body up to a NUL byte. Once the
// input is used up, requests fail as if the network were down. The libcurl
// exchange is replaced by this file's (the static library's transport object
// is then never linked in), so no request leaves the process.

#include "FuzzInput.h"
#include "integrations/AhrefsService.h"
#include "integrations/BlueskyService.h"
#include "integrations/ChartMogulService.h"
#include "integrations/CoinGeckoService.h"
#include "integrations/CurrencyService.h"
#include "integrations/DeployServices.h"
#include "integrations/DodoService.h"
#include "integrations/ExchangeRates.h"
#include "integrations/GitHubService.h"
#include "integrations/HackerNewsService.h"
#include "integrations/LemonSqueezyService.h"
#include "integrations/PlausibleService.h"
#include "integrations/ProductHuntService.h"
#include "integrations/RSSService.h"
#include "integrations/RedditService.h"
#include "integrations/SalesServices.h"
#include "integrations/StripeService.h"
#include "integrations/TrustMRRService.h"
#include "platform/HttpTransport.h"

#include <QDateTime>
#include <array>
#include <cstddef>
#include <cstdint>

namespace {

using namespace tesk;

// The input of the run under way; it is null outside LLVMFuzzerTestOneInput, so a request made
// then fails as a lost connection.
fuzz::FuzzInput* answers = nullptr;

// Each request takes one status byte and a body up to the next NUL. The byte picks a status by
// taking it modulo 10, so half of all values give 200. Bytes from 0xf0 up also set retry-after to
// the byte itself; for example 245 gives status 404 with a retry-after of 245.
HttpResponse nextAnswer() {
    if (!answers || answers->atEnd())
        return HttpResponse::failure(WebError::Kind::cannotConnect);
    static constexpr std::array<long, 10> statuses{200, 200, 200, 200, 200,
                                                   404, 401, 429, 500, 204};
    const std::uint8_t code = answers->takeByte();
    HttpResponse response;
    response.status = statuses[code % statuses.size()];
    response.retryAfterSeconds = code >= 0xf0 ? code : 0;
    response.body = answers->takePiece('\0');
    return response;
}

// Formats amounts as minor units followed by the currency code, so 1250 and "EUR" give "1250 EUR",
// and counts as plain numbers, keeping the parsing under test free of locale formatting.
FigureTexts plainTexts() {
    return {[](qint64 minorUnits, const QString& currency) {
                return QString::number(minorUnits) + QLatin1Char(' ') + currency;
            },
            [](qint64 n) { return QString::number(n); }};
}

void fetchOne(std::uint8_t client) {
    const IntegrationEndpoints endpoints;
    const HttpOptions options;
    // A fixed clock, so anything a client derives from the time depends only on the input.
    const ManualClock clock(QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26), Qt::UTC));
    const QString key = QStringLiteral("sk_live_0123456789abcdef");
    // The selector modulo 20 picks the client; a selector of 19 or more wraps around.
    switch (client % 20) {
        case 0:
            StripeService::fetch(endpoints, key, options, clock);
            break;
        case 1:
            GitHubService::fetch(endpoints, QStringLiteral("octocat"), key, options, clock);
            break;
        case 2:
            GitHubService::fetchContributions(endpoints, QStringLiteral("octocat"), key,
                                              ContributionLayout(client / 20 % 6), options, clock);
            break;
        case 3:
            ChartMogulService::fetch(endpoints, key, options, clock);
            break;
        case 4:
            LemonSqueezyService().fetch(endpoints, key, options, clock);
            break;
        case 5:
            DodoService::fetch(endpoints, key, QStringLiteral("brand_1"), options, clock);
            break;
        case 6:
            TrustMRRService::fetch(endpoints, key, QStringLiteral("acme"), plainTexts(), options,
                                   clock);
            break;
        case 7:
            AhrefsService::fetch(endpoints, key, QStringLiteral("example.com"), options, clock);
            break;
        case 8:
            CoinGeckoService::fetch(endpoints, QStringLiteral("bitcoin"), options, clock);
            break;
        case 9:
            HackerNewsService::fetch(endpoints, QStringLiteral("pg"), options, clock);
            break;
        case 10:
            RedditService::fetch(endpoints, QStringLiteral("spez"), options, clock);
            break;
        case 11:
            ProductHuntService::fetch(endpoints, QStringLiteral("rrhoover"), options, clock);
            break;
        case 12:
            BlueskyService::fetch(endpoints, QStringLiteral("alice.bsky.social"), options, clock);
            break;
        case 13:
            CurrencyService().fetch(endpoints, QStringLiteral("USD/INR"), options, clock);
            break;
        case 14:
            GumroadService::fetch(endpoints, key, plainTexts(), options, clock);
            break;
        case 15:
            PolarService::fetch(endpoints, key, plainTexts(), options, clock);
            break;
        case 16:
            VercelService::fetch(endpoints, key, options, clock);
            break;
        case 17:
            NetlifyService::fetch(endpoints, key, options, clock);
            break;
        case 18:
            PlausibleService::fetch(endpoints, key, QStringLiteral("example.com"), options, clock);
            break;
        // Selectors 19, 59, 99 and so on (odd) fetch the feed, while 39, 79 and so on (even) fetch
        // exchange rates, so both branches are reachable.
        default:
            if (client % 2)
                RSSService::fetch(QStringLiteral("https://example.com/feed.xml"), 5, options,
                                  clock);
            else
                fetchExchangeRates(endpoints.exchangeRates, QStringLiteral("USD"), options);
    }
}

}  // namespace

namespace tesk::ProviderHTTP {

// Exchange and send answer from the same queue, so the order in which a client sends its requests
// decides which input piece each one gets.
HttpResponse exchange(const HttpRequest&, const HttpOptions&) {
    return nextAnswer();
}

// Logs nothing, so a run produces no output.
void logRequest(const HttpRequest&, const HttpOptions&, const std::optional<WebError>&, long) {}

HttpResponse send(const HttpRequest&, const HttpOptions&) {
    return nextAnswer();
}

}  // namespace tesk::ProviderHTTP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::uint8_t client = input.takeByte();
    // The pointer refers to a local, so it is set only for the length of this fetch and cleared
    // straight after.
    answers = &input;
    fetchOne(client);
    answers = nullptr;
    return 0;
}
