#include "wallpaper/WidgetViews.h"

#include "model/AppState.h"
#include "preferences/CountdownRules.h"
#include "preferences/PreferencesStore.h"
#include "wallpaper/CountdownText.h"
#include "wallpaper/WidgetTexts.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>

namespace tesk {

namespace {

// Lists that come from outside are cut to what a widget can show.
constexpr std::size_t rankedAppsShown = 5;
constexpr std::size_t reminderTitlesShown = 3;
constexpr std::size_t devicesShown = 12;
constexpr std::size_t countdownsShown = 6;
constexpr qreal topAppNameWidth = 280;

TextView::Options oneLine(qreal maxWidth = widgetMaxWidth) {
    return TextView::Options::oneLine(maxWidth);
}

ViewPtr clockWidget(const WidgetContext& c) {
    const QColor& text = c.palette.text;
    const QDateTime& now = c.state.now();
    auto time = roundedText(timeString(now, c.prefs.use24HourClock()), 84, FontWeight::thin, text,
                            oneLine());
    return column(
        viewList(
            roundedText(framing::greeting(now), 17, FontWeight::medium, withOpacity(text, 0.6),
                        oneLine()),
            std::make_unique<ShadowedTextView>(
                std::move(time), ShadowedTextView::Shadow{withOpacity(Qt::black, 0.25), 12, 4}),
            roundedText(dateString(now), 19, FontWeight::light, withOpacity(text, 0.7), oneLine())),
        8);
}

Chip weatherLine(const WidgetContext& c) {
    const std::optional<WeatherInfo>& weather = c.state.weather();
    WeatherCondition condition{QString(), QStringLiteral("location.slash")};
    if (weather && c.describeWeather)
        condition = c.describeWeather(weather->code, weather->isDay);
    return {condition.symbol, framing::weather(weather, condition.label, c.numbers)};
}

ViewPtr rankingRow(const AppUsage& app, double firstSeconds, const WidgetContext& c) {
    const QColor& text = c.palette.text;
    auto name = std::make_unique<TextView>(
        app.name, TextStyle{roundedFont(14, FontWeight::medium), withOpacity(text, 0.9)},
        TextView::Options::fixed(130));
    auto bar = std::make_unique<BarView>(200, 10, rankingBarWidth(app.seconds, firstSeconds) / 200,
                                         c.palette);
    auto duration = roundedText(framing::duration(app.seconds), 13, FontWeight::light,
                                withOpacity(text, 0.7), oneLine(120));
    return std::make_unique<RowView>(viewList(std::move(name), std::move(bar), std::move(duration)),
                                     12);
}

ViewPtr topAppWidget(const WidgetContext& c) {
    std::optional<AppUsage> top = c.state.topApp();
    const QFont font = roundedFont(21, FontWeight::regular);
    // A long name is cut in the middle of the sentence so that its end (the time) stays.
    if (top) {
        top->name = QFontMetricsF(font).elidedText(displayableText(top->name, 1000), Qt::ElideRight,
                                                   topAppNameWidth);
    }
    return std::make_unique<TextView>(framing::topAppHeadline(top),
                                      TextStyle{font, withOpacity(c.palette.text, 0.92)},
                                      TextView::Options::wrapping(2));
}

ViewPtr appRankingWidget(const WidgetContext& c) {
    const std::vector<AppUsage>& apps = c.state.rankedApps();
    ViewPtr body;
    if (apps.empty()) {
        body = roundedText(
            QCoreApplication::translate("WidgetViews", "Tesk is just starting to learn your day."),
            14, FontWeight::regular, withOpacity(c.palette.text, 0.5), oneLine());
    } else {
        Views rows;
        const std::size_t shown = std::min(apps.size(), rankedAppsShown);
        for (std::size_t i = 0; i < shown; ++i)
            rows.push_back(rankingRow(apps[i], apps.front().seconds, c));
        body = column(std::move(rows), 10);
    }
    return sectionWidget(QCoreApplication::translate("WidgetViews", "Where your time went"),
                         std::move(body), c.palette);
}

// Where typing and the pointer cannot be counted, one line says why in
// place of counts that would read as none.
ViewPtr rhythmWidget(const WidgetContext& c) {
    const InputRhythm& rhythm = c.state.rhythm();
    const BlockStyle style = c.style();
    Views lines;
    if (rhythm.notCounted.isEmpty())
        lines.push_back(
            calmLine(framing::typing(rhythm.keystrokesPerMinute, rhythm.dailyAverageKPM),
                     QStringLiteral("keyboard"), style));
    else
        lines.push_back(calmLine(rhythm.notCounted, QStringLiteral("keyboard"), style));
    lines.push_back(calmLine(framing::switches(c.state.activity().appSwitches),
                             QStringLiteral("arrow.left.arrow.right"), style));
    if (rhythm.notCounted.isEmpty())
        lines.push_back(calmLine(cursorLine(rhythm.mouseDistanceMeters, c.numbers),
                                 QStringLiteral("cursorarrow.motionlines"), style));
    lines.push_back(calmLine(framing::active(c.state.activity(), c.averageActiveSeconds),
                             QStringLiteral("clock.arrow.circlepath"), style));
    return sectionWidget(QCoreApplication::translate("WidgetViews", "Your rhythm"),
                         column(std::move(lines), 6), c.palette);
}

ViewPtr desktopWidget(const WidgetContext& c) {
    const DesktopSummary& desktop = c.state.desktop();
    Views parts;
    parts.push_back(roundedText(framing::desktopHeadline(desktop), 16, FontWeight::regular,
                                withOpacity(c.palette.text, 0.9), TextView::Options::wrapping(2)));
    const std::vector<Chip> chips = desktopChips(desktop);
    if (!chips.empty())
        parts.push_back(chipGrid(chips, c.style()));
    return sectionWidget(QCoreApplication::translate("WidgetViews", "Your desktop"),
                         column(std::move(parts), 10), c.palette);
}

std::vector<Chip> machineWidgetChips(const WidgetContext& c) {
    const AppState& s = c.state;
    return machineChips(s.battery(), s.load(), s.disk(), s.network(), s.uptimeSeconds());
}

ViewPtr machineWidget(const WidgetContext& c) {
    return sectionWidget(QCoreApplication::translate("WidgetViews", "Your machine"),
                         chipGrid(machineWidgetChips(c), c.style()), c.palette);
}

ViewPtr quoteWidget(const WidgetContext& c) {
    if (!c.state.quote() || c.state.quote()->text.trimmed().isEmpty())
        return nullptr;
    const QuoteInfo& quote = *c.state.quote();
    Views parts;
    parts.push_back(std::make_unique<TextView>(
        QStringLiteral("\u201C") + quote.text.trimmed() + QStringLiteral("\u201D"),
        TextStyle{serifItalicFont(17), withOpacity(c.palette.text, 0.85)},
        TextView::Options::wrapping(8, 520)));
    if (!quote.author.trimmed().isEmpty()) {
        parts.push_back(roundedText(QStringLiteral("- ") + quote.author.trimmed(), 13,
                                    FontWeight::regular, withOpacity(c.palette.text, 0.55),
                                    oneLine()));
    }
    return column(std::move(parts), 6, 520);
}

ViewPtr remindersWidget(const WidgetContext& c) {
    const RemindersSummary& reminders = c.state.reminders();
    const BlockStyle style = c.style();
    Views lines;
    lines.push_back(calmLine(remindersHeadline(reminders), QStringLiteral("checklist"), style));
    std::size_t shown = 0;
    for (const QString& title : reminders.topTitles) {
        if (shown == reminderTitlesShown)
            break;
        if (title.trimmed().isEmpty())
            continue;
        lines.push_back(calmLine(title.trimmed(), QStringLiteral("circle"), style));
        ++shown;
    }
    return sectionWidget(QCoreApplication::translate("WidgetViews", "Reminders"),
                         column(std::move(lines), 6), c.palette);
}

std::vector<Chip> countdownChips(const WidgetContext& c) {
    const QDateTime& now = c.state.now();
    std::vector<Chip> chips;
    for (const DueCountdown& countdown : dueCountdowns(c.prefs.countdowns(), now, countdownsShown))
        chips.push_back({QStringLiteral("calendar.badge.clock"),
                         countdownText(countdown.event, countdown.effective, now)});
    return chips;
}

ViewPtr countdownsWidget(const WidgetContext& c) {
    const std::vector<Chip> chips = countdownChips(c);
    if (chips.empty())
        return nullptr;
    return sectionWidget(QCoreApplication::translate("WidgetViews", "Counting down"),
                         chipGrid(chips, c.style()), c.palette);
}

ViewPtr progressWidget(const WidgetContext& c) {
    const QDateTime now = c.state.now().toLocalTime();
    const QColor& text = c.palette.text;
    const std::pair<QString, double> rows[] = {
        {QString::number(now.date().year()), yearFraction(now)},
        {QLocale().toString(now.date(), QStringLiteral("MMMM")), monthFraction(now)},
    };
    // Both labels take the width of the wider, so the two bars line up.
    const QFont labelFont = roundedFont(13, FontWeight::medium);
    const QFontMetricsF metrics(labelFont);
    qreal labelWidth = 0;
    for (const auto& [label, fraction] : rows)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(label));
    labelWidth = std::min(std::ceil(labelWidth), 120.0);
    Views bars;
    for (const auto& [label, fraction] : rows) {
        bars.push_back(std::make_unique<RowView>(
            viewList(std::make_unique<TextView>(label, TextStyle{labelFont, withOpacity(text, 0.8)},
                                                TextView::Options::fixed(labelWidth)),
                     std::make_unique<BarView>(220, 6, fraction, c.palette),
                     roundedText(percentText(fraction), 12, FontWeight::regular,
                                 withOpacity(text, 0.65), oneLine())),
            10));
    }
    return sectionWidget(QCoreApplication::translate("WidgetViews", "Time passing"),
                         column(std::move(bars), 10), c.palette);
}

ViewPtr devicesWidget(const WidgetContext& c) {
    const std::vector<DeviceBattery>& devices = c.state.deviceBatteries();
    if (devices.empty())
        return nullptr;
    std::vector<Chip> chips;
    const std::size_t shown = std::min(devices.size(), devicesShown);
    for (std::size_t i = 0; i < shown; ++i) {
        chips.push_back({deviceBatterySymbol(devices[i].name),
                         devices[i].name + QLatin1Char(' ') +
                             QString::number(std::clamp(devices[i].percent, 0, 100)) +
                             QLatin1Char('%')});
    }
    return sectionWidget(QCoreApplication::translate("WidgetViews", "Your devices"),
                         chipGrid(chips, c.style()), c.palette);
}

ViewPtr onThisDayWidget(const WidgetContext& c) {
    if (!c.state.onThisDay())
        return nullptr;
    const OnThisDayInfo& fact = *c.state.onThisDay();
    auto body = roundedText(fact.year + QStringLiteral(" \u00B7 ") + fact.text.trimmed(), 15,
                            FontWeight::light, withOpacity(c.palette.text, 0.85),
                            TextView::Options::wrapping(6, 520));
    return sectionWidget(QCoreApplication::translate("WidgetViews", "On this day"), std::move(body),
                         c.palette, 6, 520);
}

ViewPtr issWidget(const WidgetContext& c) {
    if (!c.state.iss())
        return nullptr;
    auto icon = std::make_unique<IconView>(c.icons, QStringLiteral("globe.americas"), 15,
                                           withOpacity(c.palette.accent, 0.9), 22);
    auto text = roundedText(issText(*c.state.iss(), c.numbers), 17, FontWeight::light,
                            withOpacity(c.palette.text, 0.85),
                            TextView::Options::wrapping(3, widgetMaxWidth - 32));
    return std::make_unique<RowView>(viewList(std::move(icon), std::move(text)),
                                     RowView::Options{10, RowView::Alignment::top, 1, 24, {3, 0}});
}

// The symbol and text of the widgets that are one calm line.
std::optional<Chip> calmLineContent(WidgetKind kind, const WidgetContext& c) {
    const AppState& s = c.state;
    switch (kind) {
        case WidgetKind::weather:
            return weatherLine(c);
        case WidgetKind::meeting:
            return Chip{QStringLiteral("calendar"),
                        framing::nextMeeting(s.calendar(), c.prefs.use24HourClock())};
        case WidgetKind::currentApp:
            return Chip{QStringLiteral("app.dashed"), currentAppLine(s.currentAppName())};
        case WidgetKind::sun:
            return Chip{QStringLiteral("sunset"),
                        sunText(s.solar(), s.now(), c.prefs.use24HourClock())
                            .value_or(QCoreApplication::translate(
                                "WidgetViews", "Sunset will appear with location"))};
        case WidgetKind::airQuality:
            return Chip{QStringLiteral("aqi.medium"), airQualityText(s.airQuality())};
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<ContentKey> localWidgetContent(WidgetKind kind, const WidgetContext& c) {
    ContentKey key;
    key.add(rawValue(kind));
    if (const std::optional<Chip> line = calmLineContent(kind, c)) {
        key.add(line->icon).add(line->text);
        return key;
    }
    if (kind != WidgetKind::machine && kind != WidgetKind::countdowns)
        return std::nullopt;
    for (const Chip& chip : kind == WidgetKind::machine ? machineWidgetChips(c) : countdownChips(c))
        key.add(chip.icon).add(chip.text);
    return key;
}

ViewPtr localWidget(WidgetKind kind, const WidgetContext& c) {
    if (const std::optional<Chip> line = calmLineContent(kind, c))
        return calmLine(line->text, line->icon, c.style());
    switch (kind) {
        case WidgetKind::clock:
            return clockWidget(c);
        case WidgetKind::topApp:
            return topAppWidget(c);
        case WidgetKind::appRanking:
            return appRankingWidget(c);
        case WidgetKind::rhythm:
            return rhythmWidget(c);
        case WidgetKind::desktop:
            return desktopWidget(c);
        case WidgetKind::machine:
            return machineWidget(c);
        case WidgetKind::quote:
            return quoteWidget(c);
        case WidgetKind::reminders:
            return remindersWidget(c);
        case WidgetKind::countdowns:
            return countdownsWidget(c);
        case WidgetKind::progress:
            return progressWidget(c);
        case WidgetKind::devices:
            return devicesWidget(c);
        case WidgetKind::onThisDay:
            return onThisDayWidget(c);
        case WidgetKind::iss:
            return issWidget(c);
        default:
            return nullptr;
    }
}

}  // namespace tesk
