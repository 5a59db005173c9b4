#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace tesk {

// Header names and values, in the order they are sent. A later entry with the
// same name (compared without case) replaces an earlier one.
using HttpHeaders = std::vector<std::pair<QString, QString>>;

struct HttpOptions {
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds timeout{60000};
    // Decoded bytes; a longer answer fails with httpErrors::tooLarge.
    qint64 maxBodyBytes = 2 * 1024 * 1024;
    // When set and true, a running transfer stops (httpErrors::cancelled).
    const std::atomic<bool>* cancelled = nullptr;
};

struct HttpRequest {
    QString url;
    QByteArray method = "GET";
    HttpHeaders headers;
    QByteArray body;
};

// Either an HTTP answer (status and body, any status) or a transport error.
struct HttpResponse {
    long status = 0;
    QByteArray body;
    QString error;
    bool isSuccess() const { return error.isEmpty() && status >= 200 && status <= 299; }
    static HttpResponse failure(QString text) {
        HttpResponse response;
        response.error = std::move(text);
        return response;
    }
};

struct JsonResult {
    std::optional<nlohmann::json> value;
    // Text for the user's eyes; never holds an address, header or key.
    QString error;
    static JsonResult failure(QString text) {
        JsonResult result;
        result.error = std::move(text);
        return result;
    }
};

// The texts of failures that reach the user.
namespace httpErrors {
inline const QString invalidUrl = QStringLiteral("Invalid URL");
inline const QString invalidHeader = QStringLiteral("Invalid request header");
inline const QString timedOut = QStringLiteral("The request timed out.");
inline const QString hostNotFound =
    QStringLiteral("A server with the specified hostname could not be found.");
inline const QString cannotConnect = QStringLiteral("Could not connect to the server.");
inline const QString secureConnectionFailed =
    QStringLiteral("A secure connection to the server could not be made.");
inline const QString connectionLost = QStringLiteral("The network connection was lost.");
inline const QString tooManyRedirects = QStringLiteral("Too many HTTP redirects.");
inline const QString tooLarge = QStringLiteral("The server's answer is too large.");
inline const QString cancelled = QStringLiteral("The request was cancelled.");
inline const QString onMainThread = QStringLiteral("The request was not sent.");
inline const QString networkFailed = QStringLiteral("The network request failed.");
inline const QString notJson =
    QStringLiteral("The data couldn't be read because it isn't in the correct format.");
}  // namespace httpErrors

// The one request helper of the web clients. Every call blocks its thread
// until the answer is in, so it runs on worker threads only: on the
// application's main thread it refuses and sends nothing.
namespace ProviderHTTP {

// http and https only, redirects followed (also http and https only),
// compressed answers accepted, "User-Agent" set to the program's name.
HttpResponse send(const HttpRequest& request, const HttpOptions& options);

// One JSON GET with "Accept: application/json" (a header of `headers` may
// replace it). A status outside 200..299 fails with the service's own
// "message" or "error" text, or "HTTP <status>".
JsonResult json(const QString& url, const HttpHeaders& headers, const HttpOptions& options);

// The user's text for a failed answer of `status`.
QString failureMessage(long status, const QByteArray& body);

// Any JSON value at the top level; nesting deeper than 256 levels is refused.
JsonResult parseJson(const QByteArray& body);

}  // namespace ProviderHTTP

}  // namespace tesk
