/*
 * Runs a cpp-httplib server on a free loopback port and routes every GET and POST through
 * dispatch. Dispatch records the request, then picks a handler by exact path, falling back to the
 * catch-all handler or 404. Routes, fallback and gate sit under routesMutex_, while the request
 * log and release flag sit under mutex_. That lets tests change handlers and read requests while
 * the server thread answers. gzip and deeplyNested build response bodies for tests.
 */
#include "support/LoopbackServer.h"

#include <zlib.h>

namespace tesk::test {

LoopbackServer::LoopbackServer() {
    const auto dispatchAll = [this](const httplib::Request& request, httplib::Response& response) {
        dispatch(request, response);
    };
    server_.Get(".*", dispatchAll);
    server_.Post(".*", dispatchAll);
    // bind_to_any_port chooses the port before listening starts, so base() is correct as soon as
    // the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Spins until the listener thread runs, so the first request a test makes is not refused.
    while (!server_.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    // Releasing first lets handlers blocked in waitForRelease return before the server stops.
    release();
    server_.stop();
    thread_.join();
}

QString LoopbackServer::base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

void LoopbackServer::on(const std::string& path, Handler handler) {
    std::lock_guard lock(routesMutex_);
    routes_[path] = std::move(handler);
}

void LoopbackServer::onAnyOtherPath(Handler handler) {
    std::lock_guard lock(routesMutex_);
    fallback_ = std::move(handler);
}

void LoopbackServer::setGate(std::function<void()> gate) {
    std::lock_guard lock(routesMutex_);
    gate_ = std::move(gate);
}

void LoopbackServer::clearHandlers() {
    std::lock_guard lock(routesMutex_);
    routes_.clear();
    fallback_ = nullptr;
}

void LoopbackServer::reply(const std::string& path, int status, std::string body,
                           std::string contentType) {
    // The lambda captures status, body and content type by value, so the reply does not depend on
    // the caller's strings.
    on(path, [=](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_content(body, contentType.c_str());
    });
}

void LoopbackServer::dispatch(const httplib::Request& request, httplib::Response& response) {
    {
        std::lock_guard lock(mutex_);
        // Recorded before the route lookup, so requests that end in 404 or wait in the gate are
        // still counted.
        seen_.push_back(
            {request.method, request.path, request.target, request.headers, request.body});
    }
    Handler handler;
    std::function<void()> gate;
    {
        std::lock_guard lock(routesMutex_);
        const auto it = routes_.find(request.path);
        // request.path excludes the query, so "/a?x=1" finds the handler registered for "/a".
        handler = it != routes_.end() ? it->second : fallback_;
        gate = gate_;
    }
    // The gate and handler run on copies taken outside routesMutex_, so either may block or call
    // on() without holding up route changes.
    if (gate)
        gate();
    if (!handler) {
        response.status = 404;
        return;
    }
    handler(request, response);
}

std::vector<LoopbackServer::Seen> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

int LoopbackServer::countPath(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return int(std::count_if(seen_.begin(), seen_.end(),
                             [&](const Seen& seen) { return seen.path == path; }));
}

void LoopbackServer::clearRequests() {
    std::lock_guard lock(mutex_);
    seen_.clear();
}

void LoopbackServer::waitForRelease(std::chrono::milliseconds longest) {
    std::unique_lock lock(mutex_);
    // Returns on release or after `longest`. isReleased_ is only ever set to true, so after one
    // release every later wait returns at once.
    released_.wait_for(lock, longest, [this] { return isReleased_; });
}

void LoopbackServer::release() {
    {
        std::lock_guard lock(mutex_);
        isReleased_ = true;
    }
    released_.notify_all();
}

std::string gzip(const std::string& body) {
    z_stream stream{};
    // Window bits 15 + 16 ask zlib for a gzip header and trailer instead of a zlib one.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound plus a margin sizes the buffer for a single Z_FINISH call; the string is then
    // cut to total_out.
    std::string out(deflateBound(&stream, uLong(body.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = uInt(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string deeplyNested(int depth) {
    // For depth 3 this gives "[[[]]]", an array nested three deep.
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

}  // namespace tesk::test
