#pragma once

#include <httplib.h>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tesk::test {

// An HTTP server on 127.0.0.1 and a free port, serving on its own threads
// for the life of the object.
class LoopbackServer {
public:
    struct Seen {
        std::string method;
        std::string path;
        std::string target;  // path and query as sent
        httplib::Headers headers;
        std::string body;
    };

    LoopbackServer();
    ~LoopbackServer();

    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // "http://127.0.0.1:<port>"
    QString base() const;

    // Answers GET and POST `path` (without query) with `handler` from now on,
    // in place of any earlier handler of that path. Paths without one answer
    // 404.
    void on(const std::string& path, Handler handler);
    void reply(const std::string& path, int status, std::string body,
               std::string contentType = "application/json");
    // Answers every path that has no handler of its own.
    void onAnyOtherPath(Handler handler);
    void clearHandlers();
    // Runs on the server's thread before every handler.
    void setGate(std::function<void()> gate);

    // Every request so far, in the order they arrived.
    std::vector<Seen> requests() const;
    int countPath(const std::string& path) const;
    void clearRequests();

    // Handlers that must answer slowly wait here until released (or the
    // server ends).
    void waitForRelease(std::chrono::milliseconds longest);
    void release();

private:
    void dispatch(const httplib::Request& request, httplib::Response& response);

    httplib::Server server_;
    std::mutex routesMutex_;
    std::map<std::string, Handler> routes_;
    Handler fallback_;
    std::function<void()> gate_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool isReleased_ = false;
    std::vector<Seen> seen_;
};

// The body as gzip, for answers sent with "Content-Encoding: gzip".
std::string gzip(const std::string& body);

// Bodies that no client should accept.
std::string deeplyNested(int depth);

}  // namespace tesk::test
