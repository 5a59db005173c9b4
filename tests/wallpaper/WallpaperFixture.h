/*
 * Builds a realistic wallpaper world for render tests. A PreferencesStore keeps its defaults in a
 * file inside a temporary folder, an AppState is pinned to a fixed local morning, and every widget
 * kind is set to always show. The constructor pins the default locale to US English and runs
 * fillDay, which fills every local data source. The destructor resets the locale to the system
 * one. fillIntegrations and fillRevenueProviders are optional extras that add data from connected
 * services. sources() bundles state, preferences and a test weather describer into the
 * WallpaperSources that the scene and renderer read.
 */
#pragma once

// A real snapshot and real preferences (in a temporary folder) filled with a
// full day, with every local widget switched on.

#include "model/AppState.h"
#include "model/NotificationBus.h"
#include "platform/DefaultsStore.h"
#include "preferences/PreferencesStore.h"
#include "support/TempDir.h"
#include "wallpaper/WallpaperScene.h"

#include <QLocale>

namespace tesk::test {

// Code 61 maps to rain and every other code to partly cloudy, with isDay choosing the sun or moon
// icon.
inline WeatherCondition describeForTests(int code, bool isDay) {
    if (code == 61)
        return {QStringLiteral("Rain"), QStringLiteral("cloud.rain.fill")};
    return {QStringLiteral("Partly cloudy"),
            isDay ? QStringLiteral("cloud.sun.fill") : QStringLiteral("cloud.moon.fill")};
}

// QDateTime built from a date and time without a time spec is in local time, matching how the
// widgets read the clock.
inline QDateTime localTime(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// GitHub's calendar of the days from `first` to `last`: weeks from Sunday to
// Saturday, the first and last cut at those days, levels from a fixed
// pseudo-random walk so every picture is the same.
inline std::vector<std::vector<ContributionDay>> contributionWeeks(const QDate& first,
                                                                   const QDate& last) {
    // The days are pushed into weeks in order, so each inner vector holds one Sunday-to-Saturday
    // run.
    std::vector<std::vector<ContributionDay>> weeks;
    // A fixed nonzero seed makes the levels identical on every run; the xorshift steps below would
    // stay at zero forever if the seed were zero.
    quint32 seed = 2463534242u;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        // A new week starts for the first day and on every Sunday, so the first and last weeks may
        // be partial.
        if (weeks.empty() || day.dayOfWeek() == Qt::Sunday)
            weeks.emplace_back();
        // These are the three shifts of xorshift32; each day advances the state once.
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        // Qt numbers Saturday 6 and Sunday 7, so this is true only on weekends.
        const bool weekend = day.dayOfWeek() >= Qt::Saturday;
        // Weekdays draw from 0 to 5 and weekends from 0 to 2, which makes weekends quieter.
        const int level = static_cast<int>(seed % (weekend ? 3 : 6));
        // Clamping folds a draw of 5 into level 4, so busy weekdays reach the top level more
        // often.
        const int clamped = std::min(level, 4);
        weeks.back().push_back(
            {clamped == 0 ? 0 : clamped * 3 + static_cast<int>(seed % 3), clamped});
    }
    return weeks;
}

inline ContributionRow contributionRow(const QString& label, const QDate& first,
                                       const QDate& last) {
    // Each row gets a new UUID; the total starts at 0 and is summed from the days below.
    ContributionRow row{QUuid::createUuid(), label, contributionWeeks(first, last), 0};
    for (const auto& week : row.weeks) {
        for (const ContributionDay& day : week)
            row.total += day.count;
    }
    return row;
}

struct WallpaperFixture {
    // Declared first so the folder exists before defaults is built from a file inside it; members
    // are built in declaration order.
    TempDir dir;
    DefaultsStore defaults{dir.file(QStringLiteral("defaults.json"))};
    NotificationBus bus;
    // Metric is the starting unit system.
    PreferencesStore prefs{defaults, bus, UnitSystem::metric};
    // Pins the snapshot's "now" to 10:15 local time; texts that depend on it, such as the calendar
    // countdown, are tied to that time.
    AppState state{localTime(2026, 3, 11, 10, 15)};
    WeatherDescriber describe = describeForTests;

    // Turns every widget kind in renderOrder on before filling, so all local widgets appear in the
    // scene.
    WallpaperFixture() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        for (const WidgetKind kind : renderOrder())
            prefs.set(kind, WidgetPlacement::always);
        fillDay();
    }
    // Resets to the system locale, not to whatever default was set before the fixture.
    ~WallpaperFixture() { QLocale::setDefault(QLocale::system()); }

    WallpaperSources sources() const {
        return {state, prefs, IntegrationFacts{}, 4.5 * 3600, describe};
    }

    // A Stripe shop (and a second account whose key was revoked), a GitHub
    // user with this year and last year stacked, and two JSON endpoints of
    // which one fails.
    void fillIntegrations() {
        // Both live accounts are marked as fetched 240 seconds before the snapshot's now.
        const QDateTime fetched = state.now().addSecs(-240);
        StripeStats shop;
        shop.connectionId = QUuid::createUuid();
        shop.label = QStringLiteral("Shop");
        // Amounts are in cents, so 124'050 is 1,240.50 in the shop's currency.
        shop.todayRevenueCents = 124'050;
        shop.todayPayments = 18;
        shop.newCustomersToday = 4;
        shop.mrrCents = 1'285'000;
        shop.activeSubscriptions = 214;
        shop.availableCents = 532'075;
        shop.updated = fetched;
        // The second account has only an error and no figures.
        StripeStats revoked;
        revoked.connectionId = QUuid::createUuid();
        revoked.label = QStringLiteral("Old store");
        revoked.error = QStringLiteral("Invalid API Key provided");
        state.setStripeStats({shop, revoked});

        GitHubStats github;
        github.connectionId = QUuid::createUuid();
        github.username = QStringLiteral("octo-dev");
        github.followers = 1'284;
        github.publicRepos = 42;
        github.totalStars = 3'912;
        github.openPRs = 7;
        // Uses the y2 layout with two rows: the current year from 1 January up to the snapshot's
        // day, then the whole previous year.
        github.contributionLayout = ContributionLayout::y2;
        ContributionGraph graph;
        graph.rows.push_back(
            contributionRow(QStringLiteral("2026"), QDate(2026, 1, 1), state.now().date()));
        graph.rows.push_back(
            contributionRow(QStringLiteral("2025"), QDate(2025, 1, 1), QDate(2025, 12, 31)));
        // grandTotal starts from the ContributionGraph default and adds each row's total.
        for (const ContributionRow& row : graph.rows)
            graph.grandTotal += row.total;
        github.contributions = graph;
        github.updated = fetched;
        state.setGithubStats({github});

        // The last member is an error text: the analytics result has none and values, while the
        // uptime result has only the error.
        CustomAPIResult analytics{QUuid::createUuid(), QStringLiteral("Analytics"), {}, {}};
        // The values are kept as the strings an endpoint would return, including "41.50" with its
        // trailing zero.
        analytics.values = {
            {QUuid::createUuid(), QStringLiteral("Visitors today"), QStringLiteral("1204")},
            {QUuid::createUuid(), QStringLiteral("Signups"), QStringLiteral("37")},
            {QUuid::createUuid(), QStringLiteral("Bounce rate"), QStringLiteral("41.50")}};
        CustomAPIResult uptime{
            QUuid::createUuid(), QStringLiteral("Uptime"), {}, QStringLiteral("HTTP 503")};
        state.setCustomResults({analytics, uptime});
    }

    // ChartMogul (and a second account that fails), Lemon Squeezy in euros
    // without a name, Dodo Payments, and a startup on TrustMRR.
    void fillRevenueProviders() {
        const QDateTime fetched = state.now().addSecs(-240);
        // Fills the fields common to every revenue record; the literals are ASCII, so fromLatin1
        // decodes them exactly.
        const auto record = [&](const char* provider, const char* name, const char* label) {
            RevenueStats stats;
            stats.id = QUuid::createUuid();
            stats.provider = QString::fromLatin1(provider);
            stats.providerName = QString::fromLatin1(name);
            stats.label = QString::fromLatin1(label);
            stats.updated = fetched;
            return stats;
        };
        RevenueStats chartMogul = record("chartmogul", "ChartMogul", "SaaS");
        chartMogul.mrrCents = 1'285'000;
        chartMogul.arrCents = 15'420'000;
        chartMogul.paidCustomers = 214;
        RevenueStats expired = record("chartmogul", "ChartMogul", "Old SaaS");
        // Clearing updated leaves this failed account with an error and no fetch time.
        expired.updated.reset();
        expired.error = QStringLiteral("HTTP 401");
        // An empty label, with the currency set to EUR in place of the default.
        RevenueStats lemon = record("lemonsqueezy", "Lemon Squeezy", "");
        lemon.currency = QStringLiteral("EUR");
        lemon.mrrCents = 48'250;
        lemon.arrCents = 579'000;
        lemon.paidCustomers = 31;
        lemon.trialUsers = 6;
        lemon.totalRevenueCents = 2'310'075;
        RevenueStats dodo = record("dodo", "Dodo Payments", "Studio");
        dodo.mrrCents = 9'900;
        dodo.arrCents = 118'800;
        dodo.paidCustomers = 12;
        dodo.totalRevenueCents = 402'000;
        state.setRevenueStats({chartMogul, expired, lemon, dodo});

        SimpleIntegrationStats trust;
        trust.id = QUuid::createUuid();
        trust.provider = QStringLiteral("trustmrr");
        trust.headline = QStringLiteral("Acme Analytics");
        // The chips are ready-made texts, each paired with an icon symbol name.
        trust.chips = {{QStringLiteral("repeat"), QStringLiteral("$12,340 MRR")},
                       {QStringLiteral("banknote"), QStringLiteral("$410K all-time")},
                       {QStringLiteral("person.2"), QStringLiteral("420 customers")},
                       {QStringLiteral("rosette"), QStringLiteral("Rank #7")}};
        trust.updated = fetched;
        state.setSimpleStats({trust});
    }

    void fillDay() {
        // The ranked apps are in descending order of seconds; the first has 3 × 3600 + 1200 s,
        // which is 3h 20m.
        state.setRankedApps({{"org.editor", "Code Editor", 3 * 3600 + 1200, std::nullopt},
                             {"org.browser", "Browser", 2 * 3600, std::nullopt},
                             {"org.chat", "Chat", 1900, std::nullopt},
                             {"org.terminal", "Terminal", 900, std::nullopt},
                             {"org.mail", "Mail", 300, std::nullopt},
                             {"org.music", "Music", 120, std::nullopt}});
        state.setCurrentAppName(QStringLiteral("Code Editor"));
        state.setRhythm({46, 12000, 800, 312.5, 40, {}});
        ActivitySummary activity;
        activity.activeSeconds = 5 * 3600 + 300;
        activity.machineOnSeconds = 6 * 3600;
        activity.appSwitches = 142;
        state.setActivity(activity);
        state.setBattery({82, false, false, 195, std::nullopt, std::nullopt, true});
        // The first value is CPU use and the last is memory use, so this gives 23% CPU (steady)
        // and 50% memory.
        state.setLoad({0.23, 8'000'000'000, 16'000'000'000, 0.5});
        state.setDisk({120'000'000'000, 500'000'000'000});
        state.setNetwork({2000, 1'572'864, QStringLiteral("Home")});
        // 2 days and 3 hours, shown as "Awake for 2d 3h".
        state.setUptimeSeconds(2 * 86400 + 3 * 3600);
        state.setWeather(WeatherInfo{21.4, 20.0, 2, true, QStringLiteral("Lisbon"), {}});
        state.setSolar({localTime(2026, 3, 11, 6, 50), localTime(2026, 3, 11, 18, 40), 0.5});
        // The meeting starts 75 minutes after the fixed 10:15. Because that is 60 minutes or more,
        // the calendar names the meeting rather than counting down.
        state.setCalendar({localTime(2026, 3, 11, 11, 30), QStringLiteral("Design review"), 3, 75});
        DesktopSummary desktop;
        desktop.available = true;
        desktop.totalItems = 14;
        // Per-category counts indexed by DesktopCategory, adding up to the 14 total items.
        desktop.counts = {3, 4, 5, 0, 0, 2, 0};
        state.setDesktop(desktop);
        state.setQuote(QuoteInfo{QStringLiteral("The best way to predict the future is to "
                                                "invent it."),
                                 QStringLiteral("Alan Kay")});
        RemindersSummary reminders;
        reminders.dueToday = 2;
        reminders.overdue = 1;
        reminders.topTitles = {QStringLiteral("Send the invoice"), QStringLiteral("Call the bank")};
        reminders.updated = state.now();
        state.setReminders(reminders);
        state.setDeviceBatteries(
            {{QStringLiteral("AirPods Pro"), 64}, {QStringLiteral("Magic Trackpad"), 38}});
        state.setAirQuality(AirQualityInfo{42, {}});
        state.setOnThisDay(OnThisDayInfo{
            QStringLiteral("1969"),
            QStringLiteral("The first test flight of the Concorde supersonic airliner takes off "
                           "from Toulouse.")});
        state.setIss(ISSInfo{QStringLiteral("the South Atlantic"), 4200, 418});
        CountdownEvent trip;
        trip.id = QUuid::createUuid();
        trip.title = QStringLiteral("Lisbon trip");
        trip.date = localTime(2026, 4, 2, 9, 0);
        // Countdowns live in the preferences, not in the snapshot, so they are set through prefs.
        prefs.setCountdowns({trip});
    }
};

}  // namespace tesk::test
