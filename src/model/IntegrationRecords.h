#pragma once

// Records filled by the web-service clients, one per connection and fetch.
// Each carries either `updated` (success) or an `error` text.

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>
#include <vector>

namespace tesk {

struct RevenueStats {
    QUuid id;
    QString provider;
    QString label;
    QString providerName;
    QString currency = QStringLiteral("USD");
    std::optional<qint64> mrrCents;
    std::optional<qint64> arrCents;
    std::optional<qint64> paidCustomers;
    std::optional<qint64> trialUsers;
    std::optional<qint64> totalRevenueCents;
    std::optional<QDateTime> updated;
    std::optional<QString> error;
    friend bool operator==(const RevenueStats&, const RevenueStats&) = default;
};

struct StripeStats {
    QUuid connectionId;
    QString label;
    QString currency = QStringLiteral("usd");
    qint64 todayRevenueCents = 0;
    qint64 todayPayments = 0;
    qint64 newCustomersToday = 0;
    qint64 mrrCents = 0;
    qint64 activeSubscriptions = 0;
    qint64 availableCents = 0;
    std::optional<QDateTime> updated;
    std::optional<QString> error;
    friend bool operator==(const StripeStats&, const StripeStats&) = default;
};

enum class ContributionLayout { m3, m6, y1, y2, y3, y4 };

struct ContributionDay {
    int count = 0;
    int level = 0;  // 0 to 4
    friend bool operator==(const ContributionDay&, const ContributionDay&) = default;
};

struct ContributionRow {
    QUuid id;
    QString label;
    std::vector<std::vector<ContributionDay>> weeks;
    qint64 total = 0;
    friend bool operator==(const ContributionRow&, const ContributionRow&) = default;
};

struct ContributionGraph {
    std::vector<ContributionRow> rows;  // newest year first
    qint64 grandTotal = 0;
    friend bool operator==(const ContributionGraph&, const ContributionGraph&) = default;
};

struct GitHubStats {
    QUuid connectionId;
    QString label;
    QString username;
    qint64 followers = 0;
    qint64 publicRepos = 0;
    qint64 totalStars = 0;
    qint64 openPRs = 0;
    std::optional<ContributionGraph> contributions;
    ContributionLayout contributionLayout = ContributionLayout::y1;
    bool showStats = true;
    std::optional<QDateTime> updated;
    std::optional<QString> error;
    friend bool operator==(const GitHubStats&, const GitHubStats&) = default;
};

struct CustomAPIValue {
    QUuid id;
    QString label;
    QString value;
    friend bool operator==(const CustomAPIValue&, const CustomAPIValue&) = default;
};

struct CustomAPIResult {
    QUuid id;
    QString name;
    std::vector<CustomAPIValue> values;
    std::optional<QString> error;
    friend bool operator==(const CustomAPIResult&, const CustomAPIResult&) = default;
};

struct IntegrationChip {
    QString icon;
    QString text;
    friend bool operator==(const IntegrationChip&, const IntegrationChip&) = default;
};

struct SimpleIntegrationStats {
    QUuid id;
    QString provider;
    QString label;
    QString headline;
    std::vector<IntegrationChip> chips;
    std::optional<QDateTime> updated;
    std::optional<QString> error;
    friend bool operator==(const SimpleIntegrationStats&, const SimpleIntegrationStats&) = default;
};

struct AnalyticsStats {
    QUuid id;
    QString label;
    QString providerName = QStringLiteral("Plausible");
    QString site;
    std::optional<qint64> visitorsToday;
    std::optional<qint64> pageviewsToday;
    std::optional<QDateTime> updated;
    std::optional<QString> error;
    friend bool operator==(const AnalyticsStats&, const AnalyticsStats&) = default;
};

struct AIUsageStats {
    QUuid id;
    QString provider;
    QString label;
    QString providerName;
    std::optional<double> monthCostUSD;
    std::optional<double> todayCostUSD;
    std::optional<QDateTime> updated;
    std::optional<QString> error;
    friend bool operator==(const AIUsageStats&, const AIUsageStats&) = default;
};

}  // namespace tesk
