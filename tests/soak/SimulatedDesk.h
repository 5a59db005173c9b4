#pragma once

// Tesk's sampling, storage, wallpaper and pet run day after day on a
// simulated clock: a private home with fake /proc and /sys, a real SQLite
// file, installed applications in a private data folder, web services on a
// loopback server, displays plugged in and out, sleeps over midnight and
// time-zone changes. After each day the process's memory, open files and the
// sizes of every cache that keeps entries by key are taken.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tesk::soak {

struct CacheSize {
    QString name;
    qsizetype count = 0;  // the most entries held during the day
    qsizetype bytes = 0;  // held at the day's end; 0 where the cache cannot tell
};

struct DayFigures {
    int day = 0;
    QDate date;    // the local day that ended
    QString zone;  // the time zone it ended in
    qint64 rssKiB = 0;
    qint64 anonKiB = 0;
    qint64 shmemKiB = 0;
    qint64 heapInUseKiB = 0;  // what the allocator has handed out and not got back
    int openFiles = 0;        // descriptors other than sockets
    int sockets = 0;
    int displays = 0;      // plugged in at the end of the day
    int appsOfTheDay = 0;  // applications stored with time for that day
    std::vector<CacheSize> caches;

    qint64 privateKiB() const { return anonKiB + shmemKiB; }
    qsizetype cacheCount(const QString& name) const;
};

// The process's own figures now, from /proc/self.
DayFigures processFigures();

// Why the days are not flat; empty when they are. Flat: after day 1 the open
// files stay as many as on day 1, and neither the sockets nor any cache are
// more than on the busiest of the first `settlingDays` days. With
// `memoryAllowanceKiB`, also: the private memory (anonymous and shared) and
// the resident set, along a line fitted through days 2 on, grow by less than
// the allowance over the run, and no day holds more than twice the allowance
// above day 1 (days swing by the picture of whichever display a cache kept).
QStringList flatnessProblems(const std::vector<DayFigures>& days, int settlingDays,
                             std::optional<qint64> memoryAllowanceKiB);

class SimulatedDesk {
public:
    // `applications` distinct applications are installed and come to the
    // front over the days, a new share of them each day.
    explicit SimulatedDesk(int applications = 500);
    ~SimulatedDesk();
    SimulatedDesk(const SimulatedDesk&) = delete;
    SimulatedDesk& operator=(const SimulatedDesk&) = delete;

    // Lives through `days` local days; `afterDay` gets the figures taken as
    // each one ends.
    void run(int days, const std::function<void(const DayFigures&)>& afterDay);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace tesk::soak
