#include "settings/UpdateCheck.h"
#include "support/Eventually.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QThread>

namespace tesk::test {
namespace {

const QVersionNumber current(0, 1, 0);

TEST(UpdateCheck, ReadsTheFeedsVersion) {
    struct Case {
        QByteArray feed;
        QString message;
    };
    const Case cases[] = {
        {R"({"version": "0.2.0", "url": "https://example.org/tesk"})",
         QStringLiteral("Tesk 0.2.0 is available; this is 0.1.0. Get it from "
                        "https://example.org/tesk")},
        {R"({"version": "0.1.10"})", QStringLiteral("Tesk 0.1.10 is available; this is 0.1.0.")},
        {R"({"version": "0.1.0"})", QStringLiteral("Tesk 0.1.0 is the newest version.")},
        {R"({"version": "0.0.9"})", QStringLiteral("Tesk 0.1.0 is the newest version.")},
        {R"({"version": 2})", QStringLiteral("The update feed does not name a version.")},
        {R"(["0.2.0"])", QStringLiteral("The update feed does not name a version.")},
        {"<html>", QStringLiteral("The update feed does not name a version.")},
        {R"({"version": "soon"})",
         QStringLiteral("The update feed names no version that can be read (\u201csoon\u201d).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feed.toStdString());
        EXPECT_EQ(UpdateCheck::describe(current, c.feed), c.message);
    }
}

QString checked(UpdateCheck& check) {
    QString message;
    // A later check must not reach `message` once this function returned.
    const QObject listening;
    QObject::connect(&check, &UpdateCheck::finished, &listening, [&](const QString& text) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        message = text;
    });
    check.start();
    EXPECT_TRUE(eventually([&] { return !message.isEmpty(); }));
    return message;
}

TEST(UpdateCheck, WithoutAFeedThePackageManagerUpdates) {
    UpdateCheck check({}, current);
    EXPECT_EQ(checked(check), QStringLiteral("This build is updated by your package manager."));
}

TEST(UpdateCheck, AsksTheFeedOffTheMainThreadAndReportsWhatItSays) {
    LoopbackServer server;
    server.reply("/feed.json", 200, R"({"version": "1.0.0"})");
    UpdateCheck newer(server.base() + QStringLiteral("/feed.json"), current);
    EXPECT_EQ(checked(newer), QStringLiteral("Tesk 1.0.0 is available; this is 0.1.0."));
    EXPECT_EQ(server.countPath("/feed.json"), 1);

    server.reply("/feed.json", 200, R"({"version": "0.1.0"})");
    EXPECT_EQ(checked(newer), QStringLiteral("Tesk 0.1.0 is the newest version."));

    UpdateCheck missing(server.base() + QStringLiteral("/gone.json"), current);
    const QString failed = checked(missing);
    EXPECT_TRUE(failed.startsWith(QStringLiteral("Could not check for updates: ")))
        << failed.toStdString();
    EXPECT_FALSE(missing.isRunning());
}

}  // namespace
}  // namespace tesk::test
