#include "integrations/CustomAPIService.h"

#include <QCoreApplication>
#include <QUrl>
#include <cmath>
#include <limits>

namespace tesk::CustomAPIService {

struct CustomAPIServiceText {
    Q_DECLARE_TR_FUNCTIONS(CustomAPIService)
};

namespace {

const nlohmann::json* member(const nlohmann::json& object, const QString& key) {
    const auto it = object.find(key.toStdString());
    return it == object.end() ? nullptr : &*it;
}

// Digits with an optional sign, as a non-negative index that fits the
// answer; nothing otherwise.
std::optional<size_t> arrayIndex(const QString& segment, size_t count) {
    QStringView digits(segment);
    bool negative = false;
    if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qulonglong index = digits.toULongLong(&ok);
    if (!ok || (negative && index != 0) || index >= count)
        return std::nullopt;
    return size_t(index);
}

const nlohmann::json* step(const nlohmann::json& value, const QString& segment) {
    if (value.is_object())
        if (const nlohmann::json* found = member(value, segment))
            return found;
    if (value.is_array())
        if (const std::optional<size_t> index = arrayIndex(segment, value.size()))
            return &value[*index];
    return nullptr;
}

QString formatDouble(double number) {
    if (!std::isfinite(number))
        return QString::number(number);
    if (number != std::trunc(number))
        return QString::number(number, 'f', 2);
    constexpr double int64Bound = 9223372036854775808.0;  // 2^63
    if (number >= -int64Bound && number < int64Bound)
        return QString::number(qint64(number));
    return QString::asprintf("%.0f", number);
}

// One line of bounded length: a hostile answer must not reach the wallpaper
// or a terminal as a megabyte of text or as control sequences.
QString oneLine(const QString& text) {
    QString line = text.left(maxTextLength + 1);
    for (QChar& c : line) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    if (line.size() > maxTextLength)
        line = line.left(maxTextLength - 1) + QChar(0x2026);
    return line;
}

QString childPath(const QString& path, const QString& key) {
    return path.isEmpty() ? key : path + u'.' + key;
}

void collectLeaves(const nlohmann::json& value, const QString& path, int maxLeaves,
                   int maxArrayItems, std::vector<JsonLeaf>& leaves) {
    if (int(leaves.size()) >= maxLeaves)
        return;
    if (value.is_object()) {
        for (const auto& [key, child] : value.items())
            collectLeaves(child, childPath(path, QString::fromStdString(key)), maxLeaves,
                          maxArrayItems, leaves);
    } else if (value.is_array()) {
        const size_t count = std::min(value.size(), size_t(std::max(0, maxArrayItems)));
        for (size_t i = 0; i < count; ++i)
            collectLeaves(value[i], childPath(path, QString::number(i)), maxLeaves, maxArrayItems,
                          leaves);
    } else {
        leaves.push_back({path, format(value)});
    }
}

bool isTokenChar(QChar c) {
    static const QString extra = QStringLiteral("!#$%&'*+-.^_`|~");
    return c.unicode() < 128 && (c.isLetterOrNumber() || extra.contains(c));
}

HttpHeaders requestHeaders(const std::vector<HTTPHeaderEntry>& entries) {
    HttpHeaders headers{{QStringLiteral("Accept"), QStringLiteral("application/json")}};
    for (const HTTPHeaderEntry& entry : entries) {
        const QString name = entry.name.trimmed();
        if (!name.isEmpty())
            headers.emplace_back(name, entry.value);
    }
    return headers;
}

std::optional<WebError> refusedHeader(const HttpHeaders& headers) {
    for (const auto& [name, value] : headers) {
        if (const std::optional<QString> problem = headerProblem(name, value)) {
            WebError error{WebError::Kind::invalidHeader};
            error.detail = *problem;
            return error;
        }
    }
    return std::nullopt;
}

QString failureText(const JsonResult& failed) {
    return failed.error ? failed.error->text() : WebError{}.text();
}

// One call's decoded answer, and whether a body that is not JSON was a web
// page: a sign-in page, or the address of a site rather than of its API.
struct EndpointAnswer {
    JsonResult json;
    bool webPage = false;
};

bool looksLikeWebPage(const QByteArray& body) {
    const QByteArray start = body.left(512).trimmed().toLower();
    return start.startsWith("<!doctype html") || start.startsWith("<html") ||
           start.startsWith("<head") || start.startsWith("<body");
}

EndpointAnswer callEndpoint(const QString& urlString, const std::vector<HTTPHeaderEntry>& headers,
                            const HttpOptions& options) {
    HttpRequest request;
    request.url = urlString;
    request.headers = requestHeaders(headers);
    if (std::optional<WebError> refused = refusedHeader(request.headers))
        return {JsonResult::failure(std::move(*refused))};
    const HttpResponse response = ProviderHTTP::send(request, options);
    if (response.error)
        return {JsonResult::failure(*response.error)};
    if (!response.isSuccess())
        return {JsonResult::failure({WebError::Kind::httpStatus, response.status})};
    JsonResult json = ProviderHTTP::parseJson(response.body);
    const bool webPage = !json.value && looksLikeWebPage(response.body);
    return {std::move(json), webPage};
}

}  // namespace

CustomAPIResult fetch(const CustomAPIConfig& config, const HttpOptions& options) {
    CustomAPIResult result;
    result.id = config.id;
    result.name = config.name;
    const JsonResult answer = fetchJSON(config.urlString, config.headers, options);
    if (!answer.value) {
        result.error = failureText(answer);
        return result;
    }
    for (const CustomAPIField& field : config.fields) {
        if (const nlohmann::json* found = extract(*answer.value, field.jsonPath))
            result.values.push_back({field.id, field.label, format(*found)});
    }
    if (result.values.empty() && !config.fields.empty())
        result.error = CustomAPIServiceText::tr("selected paths not found in response");
    return result;
}

TestCallResult testCall(const CustomAPIConfig& config, const HttpOptions& options) {
    const EndpointAnswer answer = callEndpoint(config.urlString, config.headers, options);
    if (answer.json.value)
        return {flatten(*answer.json.value), std::nullopt};
    QString text = failureText(answer.json);
    if (answer.webPage)
        text += u' ' + CustomAPIServiceText::tr(
                           "The address answered with a web page, not JSON: check that it is the "
                           "API's address, and whether the API needs a key in a header.");
    return {{}, text};
}

JsonResult fetchJSON(const QString& urlString, const std::vector<HTTPHeaderEntry>& headers,
                     const HttpOptions& options) {
    return callEndpoint(urlString, headers, options).json;
}

const nlohmann::json* extract(const nlohmann::json& json, const QString& path) {
    const nlohmann::json* current = &json;
    for (const QString& segment : path.split(u'.', Qt::SkipEmptyParts)) {
        current = step(*current, segment);
        if (!current)
            return nullptr;
    }
    return current->is_object() || current->is_array() ? nullptr : current;
}

QString format(const nlohmann::json& value) {
    if (value.is_number_unsigned())
        return QString::number(value.get<std::uint64_t>());
    if (value.is_number_integer())
        return QString::number(value.get<std::int64_t>());
    if (value.is_number_float())
        return formatDouble(value.get<double>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("1") : QStringLiteral("0");
    if (value.is_string())
        return oneLine(QString::fromStdString(value.get_ref<const std::string&>()));
    if (value.is_null())
        return QStringLiteral("null");
    return oneLine(QString::fromStdString(
        value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
}

std::vector<JsonLeaf> flatten(const nlohmann::json& json, int maxLeaves, int maxArrayItems) {
    std::vector<JsonLeaf> leaves;
    collectLeaves(json, QString(), maxLeaves, maxArrayItems, leaves);
    return leaves;
}

QString displayPath(const QString& path) {
    return path.isEmpty() ? QStringLiteral("(response)") : oneLine(path);
}

std::optional<HeaderField> parseHeader(const QString& line) {
    const QString trimmed = line.trimmed();
    const qsizetype colon = trimmed.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    HeaderField header{trimmed.left(colon).trimmed(), trimmed.mid(colon + 1).trimmed()};
    if (header.name.isEmpty() || header.value.isEmpty())
        return std::nullopt;
    return header;
}

std::optional<QString> headerProblem(const QString& name, const QString& value) {
    if (name.isEmpty())
        return CustomAPIServiceText::tr("A header has no name.");
    if (!std::all_of(name.begin(), name.end(), isTokenChar))
        return QStringLiteral(
                   "The header name \u201c%1\u201d may hold only letters, digits and "
                   "!#$%&'*+-.^_`|~.")
            .arg(oneLine(name));
    if (value.contains(u'\r') || value.contains(u'\n') || value.contains(QChar(0)))
        return QStringLiteral(
                   "The value of the header \u201c%1\u201d holds a line break or a "
                   "NUL character.")
            .arg(name);
    return std::nullopt;
}

bool isCallableAddress(const QString& urlString) {
    const QUrl url(urlString, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

}  // namespace tesk::CustomAPIService
