#include "platform/ProviderHTTP.h"

#include "platform/HttpTransport.h"
#include "platform/JsonFields.h"

#include <QStringList>
#include <algorithm>

namespace tesk::ProviderHTTP {

namespace {

constexpr int maxJsonDepth = 256;
constexpr qsizetype maxMessageLength = 300;

bool nestsTooDeep(const QByteArray& body) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : body) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxJsonDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// One line of readable text of bounded length.
QString tidyMessage(const QString& raw) {
    QString text;
    text.reserve(std::min(raw.size(), maxMessageLength + 1));
    for (const QChar c : raw) {
        text.append(c.category() == QChar::Other_Control ? QLatin1Char(' ') : c);
        if (text.size() > maxMessageLength)
            break;
    }
    text = text.simplified();
    if (text.size() > maxMessageLength)
        text = text.left(maxMessageLength - 1) + QChar(0x2026);
    return text;
}

std::optional<QString> nonEmpty(std::optional<QString> text) {
    if (text && text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

// A service may echo the address or a key in its message; neither may reach
// the user's screen.
QString redacted(QString message, const QString& url, const HttpHeaders& headers) {
    const QString mask(QChar(0x2026));
    QStringList secrets{url};
    const qsizetype query = url.indexOf(QLatin1Char('?'));
    if (query >= 0) {
        secrets << url.left(query);
        for (const QString& pair : url.mid(query + 1).split(QLatin1Char('&')))
            secrets << pair.section(QLatin1Char('='), 1);
    }
    for (const auto& header : headers)
        secrets << header.second << header.second.section(QLatin1Char(' '), -1);
    for (const QString& secret : std::as_const(secrets)) {
        if (secret.size() >= 8)
            message.replace(secret, mask);
    }
    return message;
}

}  // namespace

HttpHeaders mergedHeaders(const HttpHeaders& defaults, const HttpHeaders& given) {
    HttpHeaders merged = defaults;
    for (const auto& header : given) {
        auto same = std::find_if(merged.begin(), merged.end(), [&](const auto& entry) {
            return entry.first.compare(header.first, Qt::CaseInsensitive) == 0;
        });
        if (same != merged.end())
            same->second = header.second;
        else
            merged.push_back(header);
    }
    return merged;
}

JsonResult json(const QString& url, const HttpHeaders& headers, const HttpOptions& options) {
    HttpRequest request;
    request.url = url;
    request.headers =
        mergedHeaders({{QStringLiteral("Accept"), QStringLiteral("application/json")}}, headers);
    const HttpResponse response = exchange(request, options);
    JsonResult result;
    if (response.error) {
        result = JsonResult::failure(*response.error);
    } else if (!response.isSuccess()) {
        result = JsonResult::failure(failedAnswer(request, response));
    } else {
        result = parseJson(response.body);
    }
    logRequest(request, options, result.error, response.status);
    return result;
}

WebError failedStatus(long status, const QByteArray& body) {
    WebError error{WebError::Kind::httpStatus, status};
    const JsonResult parsed = parseJson(body);
    if (parsed.value && parsed.value->is_object()) {
        const nlohmann::json& object = *parsed.value;
        std::optional<QString> message = nonEmpty(jsonfield::string(object, "message"));
        if (!message)
            message = nonEmpty(jsonfield::string(object, "error"));
        if (!message) {
            if (const nlohmann::json* nested = jsonfield::object(object, "error"))
                message = nonEmpty(jsonfield::string(*nested, "message"));
        }
        if (message)
            error.serviceMessage = tidyMessage(*message);
    }
    return error;
}

WebError failedAnswer(const HttpRequest& request, const HttpResponse& response) {
    WebError error = failedStatus(response.status, response.body);
    error.retryAfterSeconds = response.retryAfterSeconds;
    error.serviceMessage = redacted(error.serviceMessage, request.url, request.headers);
    return error;
}

JsonResult parseJson(const QByteArray& body) {
    if (nestsTooDeep(body))
        return JsonResult::failure({WebError::Kind::notJson});
    JsonResult result;
    result.value = nlohmann::json::parse(body.cbegin(), body.cend(), nullptr, false);
    if (result.value->is_discarded())
        return JsonResult::failure({WebError::Kind::notJson});
    return result;
}

}  // namespace tesk::ProviderHTTP
