#include "context/CalendarSources.h"

#include "context/WebClient.h"
#include "platform/Log.h"
#include "platform/ProviderHTTP.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QUrl>

namespace tesk {

struct CalendarSourcesText {
    Q_DECLARE_TR_FUNCTIONS(CalendarSources)
};

namespace {

QString megabytes(qint64 bytes) {
    return CalendarSourcesText::tr("%1 MB").arg(bytes / (1024 * 1024));
}

CalendarSources::Status::Reading readingOf(CalendarSourceStatus::Kind kind) {
    switch (kind) {
        case CalendarSourceStatus::Kind::partial:
            return CalendarSources::Status::Reading::partial;
        case CalendarSourceStatus::Kind::failing:
            return CalendarSources::Status::Reading::failing;
        case CalendarSourceStatus::Kind::readable:
            return CalendarSources::Status::Reading::readable;
        case CalendarSourceStatus::Kind::waiting:
            break;
    }
    return CalendarSources::Status::Reading::pending;
}

std::shared_ptr<const CalendarReading> readingOf(const ICalDocument& document,
                                                 const QDateTime& from, const QDateTime& to,
                                                 const CalendarLimits& limits) {
    CalendarExpansion expansion = document.expand(from, to, limits);
    auto reading = std::make_shared<CalendarReading>();
    reading->from = from;
    reading->to = to;
    reading->occurrences = std::move(expansion.occurrences);
    bool tasksCut = false;
    reading->tasks = document.openTasks(limits.maxTasksPerSource, &tasksCut);
    reading->bound =
        expansion.bound == CalendarBound::none && tasksCut ? CalendarBound::tasks : expansion.bound;
    return reading;
}

}  // namespace

QString describeCalendarBound(CalendarBound bound) {
    switch (bound) {
        case CalendarBound::nesting:
            return CalendarSourcesText::tr("its components are nested too deeply");
        case CalendarBound::eventInstances:
            return CalendarSourcesText::tr("a repeating event has too many instances to expand");
        case CalendarBound::sourceInstances:
            return CalendarSourcesText::tr("it holds more events than are read");
        case CalendarBound::time:
            return CalendarSourcesText::tr("expanding its events took too long");
        case CalendarBound::tasks:
            return CalendarSourcesText::tr("it holds more open to-dos than are read");
        case CalendarBound::none:
            break;
    }
    return {};
}

std::optional<CalendarSource> calendarSourceFromEntry(const QString& entry) {
    const QString trimmed = entry.trimmed();
    if (trimmed.startsWith(QLatin1String("~/")))
        return CalendarSource{CalendarSource::Kind::file,
                              QDir::cleanPath(QDir::homePath() + trimmed.mid(1))};
    if (trimmed.startsWith(QLatin1Char('/')))
        return CalendarSource{CalendarSource::Kind::file, QDir::cleanPath(trimmed)};

    QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file")) {
        const QString path = url.toLocalFile();
        if (url.host().isEmpty() && QDir::isAbsolutePath(path))
            return CalendarSource{CalendarSource::Kind::file, QDir::cleanPath(path)};
        return std::nullopt;
    }
    if (scheme == QLatin1String("webcal") || scheme == QLatin1String("webcals"))
        url.setScheme(QStringLiteral("https"));
    else if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return CalendarSource{CalendarSource::Kind::web, url.toString(QUrl::FullyEncoded)};
}

QString describeCalendarSource(const CalendarSource& source) {
    if (source.kind == CalendarSource::Kind::file)
        return source.location;
    const QUrl url(source.location);
    QString text = url.scheme() + QStringLiteral("://") + url.host();
    if (url.port() != -1)
        text += QLatin1Char(':') + QString::number(url.port());
    return text + QStringLiteral("/\u2026");
}

CalendarSources::CalendarSources(const DefaultsStore& defaults, const Clock& clock, WebClient& web,
                                 CalendarFetchPolicy policy, QObject* parent)
    : QObject(parent), defaults_(defaults), clock_(clock), web_(web), policy_(policy) {}

CalendarSources::~CalendarSources() = default;

bool CalendarSources::hasSources() const {
    return !configured().empty();
}

std::vector<CalendarSource> CalendarSources::configured() const {
    const std::optional<QJsonValue> stored = defaults_.dataValue(key);
    if (!stored)
        return {};
    if (!stored->isArray()) {
        if (!reportedEntries_.contains(QString()))
            logLine(contextLog(), QStringLiteral("%1 is not a list; no calendar is read").arg(key));
        reportedEntries_.insert(QString());
        return {};
    }
    std::vector<CalendarSource> sources;
    const QJsonArray entries = stored->toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonValue entry = entries.at(i);
        const std::optional<CalendarSource> source =
            entry.isString() ? calendarSourceFromEntry(entry.toString()) : std::nullopt;
        if (!source) {
            // The entry itself may be an address with a token in it.
            const QString reportKey =
                entry.isString() ? entry.toString() : QStringLiteral("#%1").arg(i);
            if (!reportedEntries_.contains(reportKey))
                logLine(contextLog(),
                        QStringLiteral("calendar source entry %1 is not an absolute path or an "
                                       "http(s) or webcal address; skipped")
                            .arg(i + 1));
            reportedEntries_.insert(reportKey);
            continue;
        }
        if (std::find(sources.begin(), sources.end(), *source) == sources.end())
            sources.push_back(*source);
    }
    return sources;
}

std::vector<CalendarSources::Status> CalendarSources::statuses() const {
    std::vector<Status> result;
    for (const CalendarSource& source : configured()) {
        Status status{source, Status::Reading::pending, {}};
        const auto it = states_.constFind(source.location);
        const CalendarSourceStatus known =
            it != states_.constEnd() ? statusOf(*it) : CalendarSourceStatus{};
        if (known.kind != CalendarSourceStatus::Kind::waiting) {
            status.reading = readingOf(known.kind);
            status.problem = known.problem;
        } else if (source.kind == CalendarSource::Kind::file) {
            const QFileInfo info(source.location);
            status.reading = Status::Reading::failing;
            if (!info.exists())
                status.problem = CalendarSourcesText::tr("the file does not exist");
            else if (!info.isFile())
                status.problem = CalendarSourcesText::tr("it is not a file");
            else if (!info.isReadable())
                status.problem = CalendarSourcesText::tr("it cannot be opened for reading");
            else
                status.reading = Status::Reading::readable;
        }
        result.push_back(std::move(status));
    }
    return result;
}

CalendarSources::Window CalendarSources::window() const {
    const QDate today = clock_.now().toLocalTime().date();
    return {today.startOfDay(), today.addDays(std::max(policy_.days, 1)).startOfDay()};
}

bool CalendarSources::idle() const {
    return std::none_of(states_.cbegin(), states_.cend(),
                        [](const State& state) { return state.job != 0; });
}

std::vector<std::shared_ptr<const CalendarReading>> CalendarSources::readings() {
    const std::vector<CalendarSource> sources = configured();
    for (auto it = states_.begin(); it != states_.end();) {
        const bool listed = std::any_of(sources.begin(), sources.end(),
                                        [&](const auto& s) { return s.location == it.key(); });
        it = listed ? std::next(it) : states_.erase(it);
    }

    const Window days = window();
    std::vector<std::shared_ptr<const CalendarReading>> readings;
    for (const CalendarSource& source : sources) {
        State& state = states_[source.location];
        state.source = source;
        if (source.kind == CalendarSource::Kind::file)
            readFile(state, days);
        else
            refreshWeb(state, days);
        expandAgain(state, days);
        if (state.reading)
            readings.push_back(state.reading);
    }
    return readings;
}

void CalendarSources::readFile(State& state, const Window& days) {
    if (state.job)
        return;
    const QString& path = state.source.location;
    const QFileInfo info(path);
    if (!info.exists()) {
        state.stamp.reset();
        state.document.reset();
        state.reading.reset();
        return failed(state, CalendarSourcesText::tr("the file does not exist"));
    }
    const FileStamp stamp{info.lastModified(), info.size()};
    if (state.stamp == stamp)
        return;
    // A file that was read is not read again until it changes, whatever it held.
    state.stamp = stamp;
    const qint64 maxBytes = policy_.maxBytes;
    const CalendarLimits limits = policy_.limits;
    startJob(state, [path, maxBytes, limits, days] {
        Done done{Done::Kind::file, {}, {}, {}};
        QFile file(path);
        const QFileInfo info(path);
        if (!info.isFile())
            done.problem = CalendarSourcesText::tr("it is not a file");
        else if (!file.open(QIODevice::ReadOnly))
            done.problem = file.errorString();
        if (!done.problem.isEmpty())
            return done;
        const QByteArray bytes = file.read(maxBytes + 1);
        if (bytes.size() > maxBytes) {
            done.problem = CalendarSourcesText::tr("it is larger than %1").arg(megabytes(maxBytes));
            return done;
        }
        done.document = ICalDocument::parse(bytes, &done.problem, limits.maxNesting);
        if (done.document)
            done.reading = readingOf(*done.document, days.from, days.to, limits);
        return done;
    });
}

void CalendarSources::refreshWeb(State& state, const Window& days) {
    if (state.job)
        return;
    const QDateTime now = clock_.now();
    if (state.lastAttempt && *state.lastAttempt <= now) {
        const auto wait = state.lastAttemptFailed ? policy_.retryInterval : policy_.refetchInterval;
        if (state.lastAttempt->secsTo(now) < wait.count())
            return;
    }
    state.lastAttempt = now;

    HttpOptions options = web_.options();
    options.timeout = policy_.timeout;
    options.connectTimeout = std::min(options.connectTimeout, policy_.timeout);
    options.maxBodyBytes = policy_.maxBytes;
    options.pathIsSecret = true;
    const QString location = state.source.location;
    const CalendarLimits limits = policy_.limits;
    startJob(state, [location, options, limits, days] {
        HttpRequest request;
        request.url = location;
        const HttpResponse response = ProviderHTTP::send(request, options);
        Done done{Done::Kind::web, {}, {}, {}};
        if (response.error)
            done.problem = response.error->text();
        else if (!response.isSuccess())
            done.problem = WebError{WebError::Kind::httpStatus, response.status}.text();
        else
            done.document = ICalDocument::parse(response.body, &done.problem, limits.maxNesting);
        if (done.document)
            done.reading = readingOf(*done.document, days.from, days.to, limits);
        return done;
    });
}

// A calendar read for an earlier day is expanded for the new one.
void CalendarSources::expandAgain(State& state, const Window& days) {
    if (state.job || !state.document)
        return;
    if (state.reading && state.reading->from == days.from && state.reading->to == days.to)
        return;
    const CalendarLimits limits = policy_.limits;
    startJob(state, [document = state.document, limits, days] {
        return Done{
            Done::Kind::expansion, {}, readingOf(*document, days.from, days.to, limits), {}};
    });
}

void CalendarSources::startJob(State& state, std::function<Done()> work) {
    state.job = ++lastJob_;
    const QString location = state.source.location;
    const quint64 job = state.job;
    web_.run<Done>(this, std::move(work),
                   [this, location, job](Done done) { finishJob(location, job, std::move(done)); });
}

void CalendarSources::finishJob(const QString& location, quint64 job, Done done) {
    const auto it = states_.find(location);
    if (it == states_.end() || it->job != job)
        return;
    State& state = *it;
    state.job = 0;
    if (done.kind == Done::Kind::web)
        state.lastAttemptFailed = !done.reading;
    if (!done.reading) {
        // A failed fetch keeps the last calendar; a file that changed does not.
        if (done.kind == Done::Kind::file) {
            state.document.reset();
            state.reading.reset();
        }
        return failed(state, done.problem.isEmpty()
                                 ? CalendarSourcesText::tr("it is not an iCalendar file")
                                 : done.problem);
    }
    if (done.document)
        state.document = std::move(done.document);
    state.reading = std::move(done.reading);
    state.failing = false;
    reportBound(state);
    emit updated();
}

void CalendarSources::reportBound(State& state) {
    const CalendarBound bound = state.reading->bound;
    if (bound == CalendarBound::none) {
        state.boundReported = false;
        return;
    }
    if (state.boundReported)
        return;
    state.boundReported = true;
    logLine(contextLog(),
            QStringLiteral("calendar source %1 is read in part: %2")
                .arg(describeCalendarSource(state.source), describeCalendarBound(bound)));
}

CalendarSourceStatus CalendarSources::status(const QString& entry) const {
    const std::optional<CalendarSource> source = calendarSourceFromEntry(entry);
    if (!source)
        return {CalendarSourceStatus::Kind::failing,
                CalendarSourcesText::tr("not an absolute path or an http(s) or webcal address")};
    const auto it = states_.constFind(source->location);
    return it == states_.cend() ? CalendarSourceStatus{} : statusOf(*it);
}

CalendarSourceStatus CalendarSources::statusOf(const State& state) {
    if (state.failing)
        return {CalendarSourceStatus::Kind::failing, state.problem};
    if (state.reading && state.reading->bound != CalendarBound::none)
        return {CalendarSourceStatus::Kind::partial, describeCalendarBound(state.reading->bound)};
    if (state.reading)
        return {CalendarSourceStatus::Kind::readable, {}};
    return {};
}

void CalendarSources::failed(State& state, const QString& problem) {
    state.problem = problem;
    if (state.failing)
        return;
    state.failing = true;
    logLine(contextLog(), QStringLiteral("calendar source %1 cannot be read: %2")
                              .arg(describeCalendarSource(state.source), problem));
}

}  // namespace tesk
