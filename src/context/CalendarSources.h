#pragma once

#include "context/ICalDocument.h"
#include "platform/DefaultsStore.h"
#include "platform/WebError.h"
#include "seams/Clock.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace tesk {

class WebClient;

// One place the user's calendars are read from.
struct CalendarSource {
    enum class Kind { file, web };
    Kind kind = Kind::file;
    // An absolute file path, or the http(s) address to fetch.
    QString location;

    friend bool operator==(const CalendarSource&, const CalendarSource&) = default;
};

// Reads one entry of the sources list: an absolute path, a path starting with
// "~/", a file:// URL, an http(s):// URL, or a webcal(s):// URL (fetched over
// https). nullopt for anything else.
std::optional<CalendarSource> calendarSourceFromEntry(const QString& entry);

// The source as it may appear in the log: the path of a file; only the scheme,
// host and port of an address, whose path and query often carry a private token.
QString describeCalendarSource(const CalendarSource& source);

// What became of one source the last time it was read.
struct CalendarSourceStatus {
    // partial: read, but cut short at a bound; `problem` says which.
    enum class Kind { waiting, readable, partial, failing };
    Kind kind = Kind::waiting;
    QString problem;  // why it cannot be read (in full)
};

// What one source holds for one window of days, made off the main thread.
struct CalendarReading {
    QDateTime from;
    QDateTime to;
    std::vector<CalendarOccurrence> occurrences;
    std::vector<CalendarTask> tasks;
    CalendarBound bound = CalendarBound::none;
};

// Why a reading was cut short, for the log and the settings.
QString describeCalendarBound(CalendarBound bound);

struct CalendarFetchPolicy {
    // A source that answered is fetched again after this long...
    std::chrono::seconds refetchInterval{15 * 60};
    // ...one that failed after this long.
    std::chrono::seconds retryInterval{2 * 60};
    std::chrono::milliseconds timeout{30000};
    qint64 maxBytes = 16 * 1024 * 1024;
    // Days from the start of today whose instances are expanded.
    int days = 1;
    CalendarLimits limits;
};

// The user's iCalendar sources and what was last read from each; shared by
// the calendar and the reminders monitor.
//
// The list is the JSON array of strings under "vimo.calendar.sources" (see
// calendarSourceFromEntry). An entry that cannot be used is skipped, never the
// whole list, and the list is only read here, never written back.
//
// Files are read when they change, addresses fetched when due; reading,
// parsing and expanding run on the web client's worker threads, one job per
// source at a time, and the main thread only receives finished readings. A
// caller is never kept waiting and gets the last reading of each source. A
// source that cannot be read, or only in part, is named in the log once.
class CalendarSources : public QObject {
    Q_OBJECT
public:
    static inline const QString key = QStringLiteral("vimo.calendar.sources");

    CalendarSources(const DefaultsStore& defaults, const Clock& clock, WebClient& web,
                    CalendarFetchPolicy policy = {}, QObject* parent = nullptr);
    ~CalendarSources() override;

    // True when at least one usable source is configured: the calendar and
    // reminders "access".
    bool hasSources() const;

    // What is known of one configured source, for the settings.
    struct Status {
        CalendarSource source;
        enum class Reading {
            readable,  // its last reading (or the file as it is now) gave a calendar
            partial,   // read, but cut short at a bound: `problem` says which
            failing,   // it cannot be read: `problem` says why
            pending,   // an address not fetched yet
        };
        Reading reading = Reading::pending;
        QString problem;
    };
    // One per usable entry of the list, in its order. Files never read yet
    // are looked at now (without reading them); nothing is fetched.
    std::vector<Status> statuses() const;

    // The last reading of each source that has one, in the order of the list;
    // a reading may be of an earlier day until its new one arrives. Starts
    // the reads, fetches and expansions that are due and returns at once.
    std::vector<std::shared_ptr<const CalendarReading>> readings();

    // True when no read, fetch or expansion is running.
    bool idle() const;

    // The source of `entry` (an entry of the list) as last read: waiting
    // until a read finished, then readable or failing with the reason.
    CalendarSourceStatus status(const QString& entry) const;

signals:
    // A fetch brought a new calendar; sampling now would see it.
    void updated();

private:
    struct FileStamp {
        QDateTime modified;
        qint64 size = 0;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    struct State {
        CalendarSource source;
        // Handed to one worker at a time: libical's components are not
        // safe to walk from two threads.
        std::shared_ptr<const ICalDocument> document;
        std::shared_ptr<const CalendarReading> reading;
        std::optional<FileStamp> stamp;
        std::optional<QDateTime> lastAttempt;
        bool lastAttemptFailed = false;
        quint64 job = 0;  // the job running for this source, 0 when none
        bool failing = false;
        bool boundReported = false;
        QString problem;
    };
    // What a worker brings back.
    struct Done {
        enum class Kind { file, web, expansion };
        Kind kind = Kind::expansion;
        std::shared_ptr<const ICalDocument> document;
        std::shared_ptr<const CalendarReading> reading;
        // Why the source gave no calendar.
        QString problem;
    };
    struct Window {
        QDateTime from;
        QDateTime to;
    };

    std::vector<CalendarSource> configured() const;
    static CalendarSourceStatus statusOf(const State& state);
    Window window() const;
    void readFile(State& state, const Window& window);
    void refreshWeb(State& state, const Window& window);
    void expandAgain(State& state, const Window& window);
    void startJob(State& state, std::function<Done()> work);
    void finishJob(const QString& location, quint64 job, Done done);
    void reportBound(State& state);
    void failed(State& state, const QString& problem);

    const DefaultsStore& defaults_;
    const Clock& clock_;
    WebClient& web_;
    CalendarFetchPolicy policy_;
    QHash<QString, State> states_;
    quint64 lastJob_ = 0;
    mutable QSet<QString> reportedEntries_;
};

}  // namespace tesk
