#pragma once

#include "context/WebClient.h"
#include "context/WebTestSupport.h"
#include "seams/Clock.h"
#include "storage/QtPrinters.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>
#include <QTimeZone>
#include <memory>

namespace tesk::test {

// A loopback server, a web client pointed at it with short time-outs, and a
// clock on a Berlin morning.
class WebFixture : public ::testing::Test {
protected:
    static HttpOptions quickOptions() {
        HttpOptions options;
        options.connectTimeout = std::chrono::milliseconds(2000);
        options.timeout = std::chrono::milliseconds(1500);
        return options;
    }
    static QDateTime berlin(const QDate& day, const QTime& time) {
        return QDateTime(day, time, QTimeZone("Europe/Berlin"));
    }

    LoopbackServer server;
    ManualClock clock{berlin({2024, 3, 14}, {9, 0})};
    // Declared after the server: it goes first, cancelling what still runs.
    std::unique_ptr<WebClient> web =
        std::make_unique<WebClient>(Endpoints::allAt(server.base()), quickOptions());
};

}  // namespace tesk::test
