// Lives through simulated days and prints, after each, the process's memory,
// open files and cache sizes, then whether they stayed flat after day 1.
//
//   tesk_soak [--days N] [--settling-days N] [--allowance-kib N]

#include "soak/SimulatedDesk.h"

#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

namespace {

// Returns the integer that follows the flag, so "--days 5" gives 5; an absent flag, or one with
// nothing after it, gives the fallback, and a word that is not a number gives 0 because
// QString::toInt returns 0 when it fails.
int option(const QStringList& arguments, const QString& name, int fallback) {
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

// Pads on the left so that numbers right-align under their heading; a longer text is not cut, so
// it only shifts the rest of that row.
QString cell(const QString& text, int width) {
    return text.rightJustified(width);
}

// The cache columns are named from the day passed in, which is the first day, so every later row
// must list its caches in the same order.
void printHeader(QTextStream& out, const tesk::soak::DayFigures& day) {
    out << "day  date        zone              dsp apps  RSS_KiB anon_KiB shm_KiB private_KiB "
           "heap_KiB fds sockets";
    for (const tesk::soak::CacheSize& cache : day.caches)
        out << " | " << cache.name;
    out << "\n";
}

void printDay(QTextStream& out, const tesk::soak::DayFigures& day) {
    out << cell(QString::number(day.day), 3) << "  " << day.date.toString(Qt::ISODate) << "  "
        << day.zone.leftJustified(16) << cell(QString::number(day.displays), 4)
        << cell(QString::number(day.appsOfTheDay), 5) << cell(QString::number(day.rssKiB), 9)
        << cell(QString::number(day.anonKiB), 9) << cell(QString::number(day.shmemKiB), 8)
        << cell(QString::number(day.privateKiB()), 12) << cell(QString::number(day.heapInUseKiB), 9)
        << cell(QString::number(day.openFiles), 4) << cell(QString::number(day.sockets), 8);
    for (const tesk::soak::CacheSize& cache : day.caches) {
        QString text = QString::number(cache.count);
        if (cache.bytes > 0)
            text += QStringLiteral(" (%1 KiB)").arg(cache.bytes / 1024);
        // Each cache cell is padded to the width of its own name so that it sits under the heading
        // printed by printHeader.
        out << " | " << cell(text, int(cache.name.size()));
    }
    out << "\n";
    out.flush();
}

}  // namespace

int main(int argc, char** argv) {
    // Without a display, the offscreen platform still lets the desk draw; a platform the caller
    // sets is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int days = option(arguments, QStringLiteral("--days"), 30);
    // With the default 30 days this is 7; with --days 1 it is 0, so there are no settling days.
    const int settlingDays =
        option(arguments, QStringLiteral("--settling-days"), std::min(7, days - 1));
    const int allowanceKiB = option(arguments, QStringLiteral("--allowance-kib"), 2048);

    QTextStream out(stdout);
    std::vector<tesk::soak::DayFigures> figures;
    {
        // The desk is scoped so that it is destroyed before the figures are judged; each day's
        // figures are copied into the vector by the callback.
        tesk::soak::SimulatedDesk desk;
        desk.run(days, [&](const tesk::soak::DayFigures& day) {
            // The header is written once, just before the first row.
            if (figures.empty())
                printHeader(out, day);
            figures.push_back(day);
            printDay(out, day);
        });
    }
    const QStringList problems = tesk::soak::flatnessProblems(figures, settlingDays, allowanceKiB);
    out << "\ncaches: the most entries held during the day (bytes held at its end)\n";
    out << "flat after day 1 (open files as on day 1; no cache nor the sockets above their "
           "largest of days 1-"
        << settlingDays << "; resident and private memory growing less than " << allowanceKiB
        << " KiB along their trend from day 2 on, and no day above day 1 by twice that): "
        << (problems.isEmpty() ? "yes" : "no") << "\n";
    for (const QString& problem : problems)
        out << "  " << problem << "\n";
    // The exit status is 1 whenever any check failed, so a script can act on growth without
    // reading the table.
    return problems.isEmpty() ? 0 : 1;
}
