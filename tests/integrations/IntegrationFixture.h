#pragma once

#include "integrations/IntegrationEndpoints.h"
#include "platform/ProviderHTTP.h"
#include "seams/Clock.h"
#include "storage/QtPrinters.h"
#include "support/LoopbackServer.h"
#include "support/WebErrorPrinter.h"

#include <gtest/gtest.h>
#include <QTimeZone>
#include <QUrl>
#include <future>
#include <map>
#include <nlohmann/json.hpp>

namespace tesk::test {

// A failed answer and what the user reads of it.
struct FailedAnswer {
    const char* what;
    int status;
    std::string body;
    std::string contentType;
    const char* retryAfter;  // a "Retry-After" header, or null
    WebError expected;
};

inline void PrintTo(const FailedAnswer& answer, std::ostream* out) {
    *out << answer.what;
}

// Answers of 200 that hold no JSON: a web page (as a captive portal sends),
// nothing, and `body` cut off in the middle.
inline std::vector<FailedAnswer> unreadableAnswers(const std::string& body) {
    const WebError notJson{WebError::Kind::notJson};
    return {{"a web page instead of JSON", 200, "<!doctype html><title>Sign in</title>",
             "text/html", nullptr, notJson},
            {"an empty body", 200, "", "application/json", nullptr, notJson},
            {"a body cut short", 200, body.substr(0, body.size() / 2), "application/json", nullptr,
             notJson}};
}

// A loopback server standing in for every service, the table of addresses
// pointed at it, and a clock on a Berlin morning.
class IntegrationFixture : public ::testing::Test {
protected:
    using json = nlohmann::json;

    static HttpOptions quickOptions() {
        HttpOptions options;
        options.connectTimeout = std::chrono::milliseconds(2000);
        options.timeout = std::chrono::milliseconds(5000);
        return options;
    }
    static QDateTime berlin(const QDate& day, const QTime& time) {
        return QDateTime(day, time, QTimeZone("Europe/Berlin"));
    }

    // The clients block, so the tests call them from a thread of their own.
    template <typename Call>
    static auto offMainThread(Call call) {
        return std::async(std::launch::async, call).get();
    }

    void serve(const std::string& path, const json& body) { server.reply(path, 200, body.dump()); }

    void serve(const std::string& path, const FailedAnswer& answer) {
        server.on(path, [answer](const httplib::Request&, httplib::Response& response) {
            response.status = answer.status;
            if (answer.retryAfter)
                response.set_header("Retry-After", answer.retryAfter);
            response.set_content(answer.body, answer.contentType.c_str());
        });
    }

    // The decoded query of a request, by name.
    static std::map<std::string, std::string> queryOf(const LoopbackServer::Seen& seen) {
        std::map<std::string, std::string> items;
        const QString target = QString::fromStdString(seen.target);
        const qsizetype mark = target.indexOf(QLatin1Char('?'));
        if (mark < 0)
            return items;
        for (const QString& pair : target.mid(mark + 1).split(QLatin1Char('&'))) {
            const auto decoded = [](const QString& piece) {
                return QUrl::fromPercentEncoding(piece.toUtf8()).toStdString();
            };
            items[decoded(pair.section(QLatin1Char('='), 0, 0))] =
                decoded(pair.section(QLatin1Char('='), 1));
        }
        return items;
    }

    static std::string header(const LoopbackServer::Seen& seen, const char* name) {
        const auto it = seen.headers.find(name);
        return it == seen.headers.end() ? std::string() : it->second;
    }

    std::vector<LoopbackServer::Seen> requestsTo(const std::string& path) const {
        std::vector<LoopbackServer::Seen> seen;
        for (const LoopbackServer::Seen& request : server.requests()) {
            if (request.path == path)
                seen.push_back(request);
        }
        return seen;
    }

    LoopbackServer server;
    IntegrationEndpoints endpoints = IntegrationEndpoints::allAt(server.base());
    ManualClock clock{berlin({2024, 3, 14}, {9, 0})};
};

}  // namespace tesk::test
