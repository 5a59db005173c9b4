// links: tesk_context
#include "context/CalendarMonitor.h"
#include "context/ICalDocument.h"
#include "context/WebClient.h"

#include <benchmark/benchmark.h>
#include <QFile>
#include <QJsonArray>
#include <QStringList>
#include <QTemporaryDir>

namespace tesk {
namespace {

// A busy work calendar: years of weekly meetings, hourly check-ins, daily
// stand-ups with exceptions, and one-off events.
QByteArray busyCalendar() {
    QStringList lines{"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//bench//EN"};
    for (int i = 0; i < 100; ++i) {
        lines << "BEGIN:VEVENT" << QStringLiteral("UID:weekly-%1").arg(i)
              << "DTSTART;TZID=Europe/Berlin:20150105T" +
                     QString::number(8 + i % 10).rightJustified(2, '0') + "0000"
              << "DURATION:PT30M"
              << "RRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR"
              << "EXDATE;TZID=Europe/Berlin:20240311T090000"
              << "SUMMARY:Weekly"
              << "END:VEVENT";
        lines << "BEGIN:VEVENT" << QStringLiteral("UID:daily-%1").arg(i)
              << "DTSTART:20230101T080000Z"
              << "DURATION:PT15M"
              << "RRULE:FREQ=DAILY;COUNT=900"
              << "SUMMARY:Stand-up"
              << "END:VEVENT";
        lines << "BEGIN:VEVENT" << QStringLiteral("UID:once-%1").arg(i)
              << QStringLiteral("DTSTART:202403%1T100000Z").arg(1 + i % 28, 2, 10, QChar('0'))
              << "DTEND:20240312T110000Z"
              << "SUMMARY:Once"
              << "END:VEVENT";
    }
    for (int i = 0; i < 5; ++i) {
        lines << "BEGIN:VEVENT" << QStringLiteral("UID:hourly-%1").arg(i)
              << "DTSTART:20220101T000000Z"
              << "RRULE:FREQ=HOURLY;INTERVAL=4"
              << "SUMMARY:Check-in"
              << "END:VEVENT";
    }
    lines << "END:VCALENDAR";
    return lines.join("\r\n").toUtf8();
}

void BM_ParseCalendar(benchmark::State& state) {
    const QByteArray text = busyCalendar();
    for (auto _ : state) {
        QString error;
        benchmark::DoNotOptimize(ICalDocument::parse(text, &error));
    }
}
BENCHMARK(BM_ParseCalendar)->Unit(benchmark::kMillisecond);

// What one slow tick costs the calendar: today's instances of every event.
void BM_OneDayOfOccurrences(benchmark::State& state) {
    QString error;
    const auto document = ICalDocument::parse(busyCalendar(), &error);
    const QDateTime from = QDate(2024, 3, 12).startOfDay();
    const QDateTime to = QDate(2024, 3, 13).startOfDay();
    for (auto _ : state)
        benchmark::DoNotOptimize(document->occurrences(from, to));
}
BENCHMARK(BM_OneDayOfOccurrences)->Unit(benchmark::kMillisecond);

// A slow tick with the same calendar file as the tick before: the file is
// checked, the day's expansion is reused.
void BM_CalendarTick(benchmark::State& state) {
    QTemporaryDir dir;
    QFile file(dir.filePath("busy.ics"));
    if (!file.open(QIODevice::WriteOnly) || file.write(busyCalendar()) < 0) {
        state.SkipWithError("cannot write the calendar");
        return;
    }
    file.close();
    DefaultsStore defaults(dir.filePath("defaults.json"));
    defaults.setData(CalendarSources::key, QJsonArray{file.fileName()});
    ManualClock clock(QDateTime(QDate(2024, 3, 12), QTime(12, 0)));
    WebClient web{Endpoints{}};
    CalendarSources sources(defaults, clock, web);
    CalendarMonitor monitor(sources, defaults, clock);
    monitor.sample();
    for (auto _ : state) {
        clock.advance(45);
        benchmark::DoNotOptimize(monitor.sample());
    }
}
BENCHMARK(BM_CalendarTick)->Unit(benchmark::kMicrosecond);

QByteArray hostileCalendar(const QStringList& events) {
    QStringList lines{"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//bench//EN"};
    lines << events << "END:VCALENDAR";
    return lines.join("\r\n").toUtf8();
}

QStringList ruleEvent(const QString& start, const QString& rule) {
    return {"BEGIN:VEVENT",  "UID:hostile",     "DTSTART:" + start,
            "RRULE:" + rule, "SUMMARY:Hostile", "END:VEVENT"};
}

// One refresh of a source on its worker thread: parse and expand today
// within the default bounds.
void BM_HostileSourceRefresh(benchmark::State& state, QByteArray text) {
    const QDateTime from = QDate(2024, 3, 12).startOfDay();
    const QDateTime to = QDate(2024, 3, 13).startOfDay();
    const CalendarLimits limits;
    for (auto _ : state) {
        QString error;
        const auto document = ICalDocument::parse(text, &error, limits.maxNesting);
        if (!document) {
            state.SkipWithError("not a calendar");
            return;
        }
        const CalendarExpansion expansion = document->expand(from, to, limits);
        state.counters["examined"] = double(expansion.examined);
        state.counters["bound"] = double(expansion.bound);
    }
}
BENCHMARK_CAPTURE(BM_HostileSourceRefresh, hourlyNeverMatching,
                  hostileCalendar(ruleEvent("20000101T000000", "FREQ=HOURLY;BYDAY=-1SU;BYMONTH=2")))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileSourceRefresh, hourlyNeverMatchingCounted,
                  hostileCalendar(ruleEvent("20000101T000000",
                                            "FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30;COUNT=5")))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileSourceRefresh, secondly,
                  hostileCalendar(ruleEvent("20240301T090000", "FREQ=SECONDLY")))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileSourceRefresh, yearOneDaily,
                  hostileCalendar(ruleEvent("00010101T100000", "FREQ=DAILY;COUNT=1000000")))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileSourceRefresh, manyEvents,
                  [] {
                      QStringList events;
                      for (int i = 0; i < 100000; ++i)
                          events << ruleEvent("20240312T100000", "FREQ=DAILY");
                      return hostileCalendar(events);
                  }())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileSourceRefresh, deepNesting,
                  [] {
                      QStringList events = ruleEvent("20240312T100000", "FREQ=DAILY");
                      for (int i = 0; i < 100000; ++i)
                          events.prepend("BEGIN:X-NEST");
                      for (int i = 0; i < 100000; ++i)
                          events << "END:X-NEST";
                      return hostileCalendar(events);
                  }())
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesk

BENCHMARK_MAIN();
