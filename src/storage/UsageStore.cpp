#include "storage/UsageStore.h"

#include <QDir>
#include <cmath>

namespace tesk {

namespace {

const QString kCreateAppUsage = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS app_usage (\n"
    "    day TEXT NOT NULL,\n"
    "    bundle_id TEXT NOT NULL,\n"
    "    name TEXT NOT NULL,\n"
    "    seconds REAL NOT NULL DEFAULT 0,\n"
    "    PRIMARY KEY (day, bundle_id)\n"
    ");");

const QString kCreateDailyStats = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS daily_stats (\n"
    "    day TEXT PRIMARY KEY,\n"
    "    keystrokes INTEGER NOT NULL DEFAULT 0,\n"
    "    mouse_clicks INTEGER NOT NULL DEFAULT 0,\n"
    "    mouse_distance REAL NOT NULL DEFAULT 0,\n"
    "    active_seconds REAL NOT NULL DEFAULT 0,\n"
    "    machine_on_seconds REAL NOT NULL DEFAULT 0,\n"
    "    app_switches INTEGER NOT NULL DEFAULT 0,\n"
    "    longest_focus_seconds REAL NOT NULL DEFAULT 0,\n"
    "    longest_focus_app TEXT,\n"
    "    first_active REAL,\n"
    "    last_active REAL\n"
    ");");

const QString kUpsertAppUsage = QStringLiteral(
    "INSERT INTO app_usage (day, bundle_id, name, seconds) VALUES (?, ?, ?, ?)\n"
    "ON CONFLICT(day, bundle_id) DO UPDATE SET seconds = excluded.seconds, name = "
    "excluded.name;");

const QString kSelectAppUsage = QStringLiteral(
    "SELECT bundle_id, name, seconds FROM app_usage WHERE day = ? ORDER BY seconds DESC");

const QString kUpsertDailyStats = QStringLiteral(
    "INSERT INTO daily_stats\n"
    "    (day, keystrokes, mouse_clicks, mouse_distance, active_seconds, machine_on_seconds,\n"
    "     app_switches, longest_focus_seconds, longest_focus_app, first_active, last_active)\n"
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)\n"
    "ON CONFLICT(day) DO UPDATE SET\n"
    "    keystrokes = excluded.keystrokes,\n"
    "    mouse_clicks = excluded.mouse_clicks,\n"
    "    mouse_distance = excluded.mouse_distance,\n"
    "    active_seconds = excluded.active_seconds,\n"
    "    machine_on_seconds = excluded.machine_on_seconds,\n"
    "    app_switches = excluded.app_switches,\n"
    "    longest_focus_seconds = excluded.longest_focus_seconds,\n"
    "    longest_focus_app = excluded.longest_focus_app,\n"
    "    first_active = COALESCE(daily_stats.first_active, excluded.first_active),\n"
    "    last_active = excluded.last_active;");

const QString kSelectDailyStats = QStringLiteral(
    "SELECT keystrokes, mouse_clicks, mouse_distance, active_seconds, machine_on_seconds,\n"
    "       app_switches, longest_focus_seconds, longest_focus_app, first_active, last_active\n"
    "FROM daily_stats WHERE day = ?");

const QString kSelectRecentActive = QStringLiteral(
    "SELECT active_seconds FROM daily_stats WHERE day != ? AND active_seconds > 0\n"
    "ORDER BY day DESC LIMIT ?");

QString kpmSql(bool excludingToday) {
    return QStringLiteral(
               "SELECT keystrokes, active_seconds FROM daily_stats\nWHERE active_seconds > 300 ") +
           (excludingToday ? QStringLiteral("AND day != ?") : QString()) +
           QStringLiteral("\nORDER BY day DESC LIMIT ?");
}

// Stored as seconds since 1970 UTC; a missing or invalid time is NULL.
SqlValue epochSeconds(const std::optional<QDateTime>& moment) {
    if (!moment || !moment->isValid())
        return std::monostate{};
    return static_cast<double>(moment->toMSecsSinceEpoch()) / 1000.0;
}

std::optional<QDateTime> positiveMoment(const SqlRow& row, int column) {
    const double seconds = row.real(column);
    if (row.isNull(column) || !(seconds > 0))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0));
}

SqlValue optionalText(const std::optional<QString>& text) {
    if (!text)
        return std::monostate{};
    return *text;
}

double mean(const std::vector<double>& values) {
    if (values.empty())
        return 0;
    double sum = 0;
    for (double value : values)
        sum += value;
    return sum / static_cast<double>(values.size());
}

}  // namespace

std::unique_ptr<UsageStore> UsageStore::openInFolder(const QString& folder) {
    QDir().mkpath(folder);
    std::unique_ptr<Database> db =
        Database::open(QDir(folder).filePath(QStringLiteral("vimo.sqlite")));
    // Without both tables every later statement would fail; run without history instead.
    if (db && !(db->exec(kCreateAppUsage) && db->exec(kCreateDailyStats)))
        db.reset();
    return std::make_unique<UsageStore>(std::move(db));
}

UsageStore::UsageStore(std::unique_ptr<Database> db) : db_(std::move(db)) {}

std::vector<AppUsage> UsageStore::loadAppUsage(const QString& day) {
    if (!db_)
        return {};
    return db_->query<AppUsage>(kSelectAppUsage, {day}, [](const SqlRow& row) {
        return AppUsage{row.text(0), row.text(1), row.real(2), std::nullopt};
    });
}

void UsageStore::saveAppUsage(const std::vector<AppUsage>& apps, const QString& day) {
    if (!db_)
        return;
    for (const AppUsage& app : apps) {
        db_->write(kUpsertAppUsage, {day, app.bundleID, app.name, app.seconds});
    }
}

std::optional<std::pair<ActivitySummary, InputRhythm>> UsageStore::loadDailyStats(
    const QString& day) {
    if (!db_)
        return std::nullopt;
    using Day = std::pair<ActivitySummary, InputRhythm>;
    const std::vector<Day> rows = db_->query<Day>(kSelectDailyStats, {day}, [](const SqlRow& row) {
        ActivitySummary summary;
        summary.activeSeconds = row.real(3);
        summary.machineOnSeconds = row.real(4);
        summary.appSwitches = static_cast<int>(row.integer(5));
        summary.longestFocusSeconds = row.real(6);
        const QString app = row.text(7);
        if (!app.isEmpty())
            summary.longestFocusApp = app;
        summary.firstActive = positiveMoment(row, 8);
        summary.lastActive = positiveMoment(row, 9);
        InputRhythm rhythm;
        rhythm.totalKeystrokes = row.integer(0);
        rhythm.mouseClicks = row.integer(1);
        rhythm.mouseDistanceMeters = row.real(2);
        return Day{summary, rhythm};
    });
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

void UsageStore::saveDailyStats(const ActivitySummary& summary, const InputRhythm& rhythm,
                                const QString& day) {
    if (!db_)
        return;
    db_->write(kUpsertDailyStats,
               {day, std::int64_t{rhythm.totalKeystrokes}, std::int64_t{rhythm.mouseClicks},
                rhythm.mouseDistanceMeters, summary.activeSeconds, summary.machineOnSeconds,
                std::int64_t{summary.appSwitches}, summary.longestFocusSeconds,
                optionalText(summary.longestFocusApp), epochSeconds(summary.firstActive),
                epochSeconds(summary.lastActive)});
}

double UsageStore::averageKPM(bool excludingToday, int days, const QString& today) {
    if (!db_)
        return 0;
    SqlArgs args;
    if (excludingToday)
        args.emplace_back(today);
    args.emplace_back(std::int64_t{days});
    const std::vector<double> rates =
        db_->query<double>(kpmSql(excludingToday), args, [](const SqlRow& row) {
            const double activeSeconds = row.real(1);
            return activeSeconds > 0 ? row.real(0) / (activeSeconds / 60.0) : 0.0;
        });
    std::vector<double> typing;
    for (double rate : rates) {
        if (rate > 0)
            typing.push_back(rate);
    }
    return mean(typing);
}

double UsageStore::averageActiveSeconds(int days, const QString& today) {
    if (!db_)
        return 0;
    return mean(db_->query<double>(kSelectRecentActive, {today, std::int64_t{days}},
                                   [](const SqlRow& row) { return row.real(0); }));
}

}  // namespace tesk
