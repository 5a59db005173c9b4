#pragma once

#include "integrations/ExchangeRates.h"
#include "integrations/IntegrationEndpoints.h"
#include "model/IntegrationRecords.h"
#include "platform/ProviderHTTP.h"
#include "seams/Clock.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace tesk {

// One read of a Stripe account: the record, and why it failed. On failure
// the record's `error` is the error's text and `updated` is absent.
struct StripeFetch {
    StripeStats stats;
    std::optional<WebError> error;
};

namespace StripeService {

// At most this many pages of 100 objects are read of each list.
inline constexpr int maxPages = 20;

// Reads the account of the secret or restricted `key` ("<stripe>/v1/…"):
// the available balance, today's net revenue, payments and new customers
// (today in the account's dashboard time zone, else the clock's), and the
// monthly recurring revenue of the active subscriptions in the balance's
// currency. Prices in other currencies are converted with the day's rates
// ("<exchangeRates>"); one without a rate is left out. Any failed request
// but the account's time zone fails the whole read, and so does an amount
// beyond 64 bits. Blocks its thread: call it on a worker thread.
StripeFetch fetch(const IntegrationEndpoints& endpoints, const QString& key,
                  const HttpOptions& options, const Clock& clock);

// An amount per billing period of `recurring` (a Stripe price's "recurring"
// or a plan: "interval", "interval_count") per month, rounded halves away
// from zero; nullopt beyond 64 bits.
std::optional<qint64> monthlyCents(qint64 amount, const nlohmann::json& recurring);

// `amount` less a subscription's "discount" (its coupon's "percent_off",
// else its "amount_off", never below 0); unchanged without either.
std::optional<qint64> applyDiscount(qint64 amount, const nlohmann::json* discount);

}  // namespace StripeService

}  // namespace tesk
