/*
 * Tests how calendar source entries are parsed and described, then runs calendar sources against a
 * loopback HTTP server built on cpp-httplib. The server answers one private path with a body and
 * status the test can change, and it can hold requests back until released. Counters of requests
 * received and answered let the test tell a pending fetch from a finished one. The fixture points
 * the sources at that server with a 500 ms timeout and counts each updated signal, so tests wait
 * on updates or counters before they check samples, statuses and log lines.
 */
#include "context/CalendarMonitor.h"
#include "context/CalendarSources.h"
#include "context/WebClient.h"

#include "context/CalendarTestSupport.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tesk::test {
namespace {

TEST(CalendarSourceEntry, PathsAndAddressesAreRecognised) {
    using Kind = CalendarSource::Kind;
    struct Case {
        QString entry;
        std::optional<CalendarSource> expected;
    };
    // Entries are trimmed and path-cleaned, a leading ~ becomes the home folder, file URLs become
    // paths and both webcal schemes become https. Relative paths, other schemes, a file URL with a
    // host, an address without a host and an empty entry give no source.
    const std::vector<Case> cases{
        {"/home/u/cal.ics", CalendarSource{Kind::file, "/home/u/cal.ics"}},
        {"  /home/u/../u/cal.ics ", CalendarSource{Kind::file, "/home/u/cal.ics"}},
        {"~/cal.ics", CalendarSource{Kind::file, QDir::homePath() + "/cal.ics"}},
        {"file:///srv/team.ics", CalendarSource{Kind::file, "/srv/team.ics"}},
        {"webcal://example.com/a.ics", CalendarSource{Kind::web, "https://example.com/a.ics"}},
        {"webcals://example.com/a.ics", CalendarSource{Kind::web, "https://example.com/a.ics"}},
        {"http://example.com:8080/a.ics?t=1",
         CalendarSource{Kind::web, "http://example.com:8080/a.ics?t=1"}},
        {"cal.ics", std::nullopt},
        {"ftp://example.com/a.ics", std::nullopt},
        {"file://server/share/a.ics", std::nullopt},
        {"https:///a.ics", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(calendarSourceFromEntry(c.entry), c.expected) << c.entry.toStdString();
}

TEST(CalendarSourceEntry, AnAddressIsLoggedWithoutItsPathOrQuery) {
    const auto source = calendarSourceFromEntry(
        "webcal://user:pw@cal.example.com:8443/private/"
        "0a1b2c3d/basic.ics?token=secret");
    ASSERT_TRUE(source);
    // Only the scheme, host and port remain; the user name, password, path and query are replaced
    // by an ellipsis.
    EXPECT_EQ(describeCalendarSource(*source),
              QStringLiteral("https://cal.example.com:8443/\u2026"));
}

// A loopback HTTP server whose calendar can be changed, made to fail, or held
// back until the test lets it answer.
class CalendarServer {
public:
    CalendarServer() {
        // The request is counted before the wait so the test can see it arrive while held. The
        // wait gives up after 30 seconds, and the status and body are read under the lock the wait
        // holds, so a concurrent serve call cannot change them midway.
        server_.Get("/private/token123/cal.ics", [this](const auto&, httplib::Response& res) {
            ++requests_;
            std::unique_lock lock(mutex_);
            opened_.wait_for(lock, std::chrono::seconds(30), [this] { return !held_; });
            res.status = status_;
            res.set_content(body_, "text/calendar");
            ++answers_;
        });
        // The port is bound on loopback before listening starts in its own thread, so url is valid
        // as soon as the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~CalendarServer() {
        // Releasing first lets a held handler return, so stop can finish and the thread can be
        // joined.
        release();
        server_.stop();
        thread_.join();
    }

    QString url() const {
        return QStringLiteral("http://127.0.0.1:%1/private/token123/cal.ics").arg(port_);
    }
    void serve(int status, const QByteArray& body) {
        std::lock_guard lock(mutex_);
        status_ = status;
        body_ = body.toStdString();
    }
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        opened_.notify_all();
    }
    int requests() const { return requests_; }
    int answers() const { return answers_; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable opened_;
    bool held_ = false;
    int status_ = 200;
    std::string body_;
    // These are atomic because the handler thread writes them while the test thread reads them.
    std::atomic<int> requests_{0};
    std::atomic<int> answers_{0};
};

QByteArray reviewAtThree() {
    return vcalendar({"BEGIN:VEVENT", "UID:r", "DTSTART:20240312T150000", "DTEND:20240312T160000",
                      "SUMMARY:Review", "END:VEVENT"});
}

CalendarFetchPolicy quickTimeout() {
    CalendarFetchPolicy policy;
    // A held request then times out after half a second.
    policy.timeout = std::chrono::milliseconds(500);
    return policy;
}

class CalendarWebSourceTest : public ::testing::Test {
protected:
    // Every test starts with the server serving a review at 15:00 as the only listed source; each
    // updated signal bumps the counter that tests wait on.
    CalendarWebSourceTest() {
        server.serve(200, reviewAtThree());
        defaults.setData(CalendarSources::key, QJsonArray{server.url()});
        QObject::connect(&sources, &CalendarSources::updated, [this] { ++updates; });
    }

    TimeZoneGuard zone{"Europe/Berlin"};
    TempDir dir;
    DefaultsStore defaults{dir.file("defaults.json")};
    ManualClock clock{QDateTime(QDate(2024, 3, 12), QTime(12, 0))};
    // Declared before the sources, the server is destroyed after them, so it stays up while they
    // shut down.
    CalendarServer server;
    WebClient web{Endpoints{}};
    CalendarSources sources{defaults, clock, web, quickTimeout()};
    CalendarMonitor calendar{sources, defaults, clock};
    int updates = 0;
};

TEST_F(CalendarWebSourceTest, ASlowServerDelaysNoSampleAndItsCalendarCountsOnceIn) {
    server.hold();

    // The first sample starts the fetch and returns at once with nothing counted.
    EXPECT_EQ(calendar.sample().eventsToday, 0);
    ASSERT_TRUE(eventually([&] { return server.requests() == 1; }));
    // The request is still unanswered while sampling goes on.
    EXPECT_EQ(calendar.sample().eventsToday, 0);
    EXPECT_EQ(server.answers(), 0);

    server.release();
    ASSERT_TRUE(eventually([&] { return updates == 1; }));
    EXPECT_EQ(calendar.sample(),
              (CalendarSummary{QDateTime(QDate(2024, 3, 12), QTime(15, 0)), std::nullopt, 1, 180}));
    // Two samples taken while the fetch was pending led to only one request.
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(CalendarWebSourceTest, RefetchesAfterTheIntervalAndKeepsTheLastCalendarWhenFailing) {
    calendar.sample();
    ASSERT_TRUE(eventually([&] { return updates == 1; }));
    // Five samples a minute apart reuse the fetched calendar without asking the server again.
    for (int i = 0; i < 5; ++i) {
        clock.advance(60);
        EXPECT_EQ(calendar.sample().eventsToday, 1);
    }
    EXPECT_EQ(server.requests(), 1);

    LogCapture log;
    server.serve(500, "Internal error");
    // Twenty minutes after the first fetch the server is asked again and now answers 500, while
    // the earlier calendar still counts.
    clock.advance(15 * 60);
    calendar.sample();
    ASSERT_TRUE(eventually([&] { return server.answers() == 2 && !log.lines().isEmpty(); }));
    EXPECT_EQ(calendar.sample().eventsToday, 1);

    // A failed source is asked again sooner, and not logged again.
    for (int request = 3; request <= 4; ++request) {
        // Two minutes is enough for each retry after a failure; sampling repeats inside the wait
        // because each sample may start the next request.
        clock.advance(2 * 60);
        ASSERT_TRUE(eventually([&] {
            calendar.sample();
            return server.requests() == request;
        }));
    }
    EXPECT_EQ(calendar.sample().eventsToday, 1);

    // The single log line names the origin and the status but not the private path segment.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].contains("http://127.0.0.1:"));
    EXPECT_TRUE(log.lines()[0].contains("HTTP 500"));
    EXPECT_FALSE(log.lines()[0].contains("token123"));
}

TEST_F(CalendarWebSourceTest, EachSourceTellsWhetherItCouldBeRead) {
    using Kind = CalendarSourceStatus::Kind;
    const QString missing = dir.file("missing.ics");
    defaults.setData(CalendarSources::key, QJsonArray{server.url(), missing});
    // Before any fetch, a listed address is waiting, while an entry that cannot be a source fails
    // at once.
    EXPECT_EQ(sources.status(server.url()).kind, Kind::waiting);
    EXPECT_EQ(sources.status("ftp://example.com/a.ics").kind, Kind::failing);

    calendar.sample();
    ASSERT_TRUE(eventually([&] { return updates == 1; }));
    EXPECT_EQ(sources.status(server.url()).kind, Kind::readable);
    const CalendarSourceStatus file = sources.status(missing);
    EXPECT_EQ(file.kind, Kind::failing);
    EXPECT_EQ(file.problem, QStringLiteral("the file does not exist"));

    server.serve(500, "Internal error");
    clock.advance(15 * 60);
    calendar.sample();
    // After a 500 answer the source turns failing, and its problem text mentions the status.
    ASSERT_TRUE(eventually([&] { return sources.status(server.url()).kind == Kind::failing; }));
    EXPECT_TRUE(sources.status(server.url()).problem.contains("500"));
}

TEST_F(CalendarWebSourceTest, TheRequestLogNamesTheServerButNotThePrivatePath) {
    DetailLogging detail(QStringLiteral("tesk.context"));
    LogCapture log;
    calendar.sample();
    ASSERT_TRUE(eventually([&] { return updates == 1; }));
    const QString origin = server.url().section(QStringLiteral("/private"), 0, 0);
    EXPECT_EQ(
        log.lines(),
        QStringList{QStringLiteral("[Vimo] (tesk.context) GET %1/\u2026: HTTP 200").arg(origin)});
}

TEST_F(CalendarWebSourceTest, AServerThatNeverAnswersTimesOutWithoutHoldingUpLocalFiles) {
    server.hold();
    const QString local = dir.file("local.ics");
    ASSERT_TRUE(
        writeFile(local, vcalendar({"BEGIN:VEVENT", "UID:l", "DTSTART:20240312T170000",
                                    "DTEND:20240312T180000", "SUMMARY:Local", "END:VEVENT"})));
    defaults.setData(CalendarSources::key, QJsonArray{server.url(), local});

    LogCapture log;
    // The local file counts while the web request is still pending; the timeout is logged later.
    ASSERT_TRUE(eventually([&] { return calendar.sample().eventsToday == 1; }));
    ASSERT_TRUE(eventually([&] { return log.contains("timed out"); }));
    // Within the retry interval the dead server is not asked again.
    for (int i = 0; i < 3; ++i) {
        clock.advance(30);
        EXPECT_EQ(calendar.sample().eventsToday, 1);
    }
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(log.lines().size(), 1);
}

TEST_F(CalendarWebSourceTest, AHostileCalendarIsReadInPartAndLoggedByItsServerOnly) {
    QFile hostile(QStringLiteral(TESK_CALENDAR_FIXTURES "/hourly-never.ics"));
    ASSERT_TRUE(hostile.open(QIODevice::ReadOnly));
    server.serve(200, hostile.readAll());
    // The query is appended to check that it also stays out of the log.
    const QString address = server.url() + QStringLiteral("?key=secret42");
    defaults.setData(CalendarSources::key, QJsonArray{address});

    LogCapture log;
    calendar.sample();
    ASSERT_TRUE(eventually([&] { return updates == 1; }));
    // The capped expansion still yields one event for today, and the status names the
    // event-instance bound as its problem.
    EXPECT_EQ(calendar.sample().eventsToday, 1);
    const CalendarSourceStatus status = sources.status(address);
    EXPECT_EQ(status.kind, CalendarSourceStatus::Kind::partial);
    EXPECT_EQ(status.problem, describeCalendarBound(CalendarBound::eventInstances));

    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].contains("http://127.0.0.1:"));
    EXPECT_TRUE(log.lines()[0].contains("read in part"));
    EXPECT_FALSE(log.lines()[0].contains("secret42"));
    EXPECT_FALSE(log.lines()[0].contains("token123"));
}

}  // namespace
}  // namespace tesk::test
