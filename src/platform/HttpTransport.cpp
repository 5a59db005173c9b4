#include "platform/HttpTransport.h"

#include "platform/Log.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <QCoreApplication>
#include <QThread>
#include <memory>

namespace tesk::ProviderHTTP {

namespace {

// libcurl and what it pulls in (TLS, Kerberos, LDAP, SSH, ...) are loaded
// with the first request rather than at start, where loading them would
// hold back the first picture by about a fifth.
#define TESK_CURL_FUNCTIONS(X) \
    X(global_init)             \
    X(easy_init)               \
    X(easy_setopt)             \
    X(easy_perform)            \
    X(easy_getinfo)            \
    X(easy_cleanup)            \
    X(slist_append)            \
    X(slist_free_all)          \
    X(url)                     \
    X(url_set)                 \
    X(url_get)                 \
    X(url_cleanup)             \
    X(free)

// Each function of libcurl that is used, as curl_<name>.
struct CurlLibrary {
#define TESK_CURL_MEMBER(name) decltype(&curl_##name) name = nullptr;
    TESK_CURL_FUNCTIONS(TESK_CURL_MEMBER)
#undef TESK_CURL_MEMBER
};

template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const CurlLibrary* openCurl() {
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        logLine(
            contextLog(),
            QStringLiteral("libcurl cannot be loaded: %1").arg(QString::fromLocal8Bit(dlerror())));
        return nullptr;
    }
    static CurlLibrary curl;
#define TESK_CURL_RESOLVE(name) resolve(library, "curl_" #name, curl.name)&&
    const bool complete = TESK_CURL_FUNCTIONS(TESK_CURL_RESOLVE) true;
#undef TESK_CURL_RESOLVE
    if (!complete) {
        logLine(contextLog(), QStringLiteral("libcurl lacks a function it should have"));
        return nullptr;
    }
    curl.global_init(CURL_GLOBAL_DEFAULT);
    return &curl;
}

// Null when libcurl cannot be loaded.
const CurlLibrary* curlLibrary() {
    static const CurlLibrary* const loaded = openCurl();
    return loaded;
}

bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

struct CurlFree {
    void operator()(CURL* handle) const { curlLibrary()->easy_cleanup(handle); }
    void operator()(CURLU* url) const { curlLibrary()->url_cleanup(url); }
    void operator()(curl_slist* list) const { curlLibrary()->slist_free_all(list); }
    void operator()(char* text) const { curlLibrary()->free(text); }
};
template <typename T>
using CurlPtr = std::unique_ptr<T, CurlFree>;

QString urlPart(CURLU* url, CURLUPart part) {
    char* raw = nullptr;
    if (curlLibrary()->url_get(url, part, &raw, 0) != CURLUE_OK)
        return {};
    CurlPtr<char> text(raw);
    return QString::fromUtf8(text.get());
}

// An absolute http or https address with a host.
CurlPtr<CURLU> parseUrl(const QString& address) {
    const CurlLibrary* curl = curlLibrary();
    if (!curl)
        return nullptr;
    CurlPtr<CURLU> url(curl->url());
    if (!url ||
        curl->url_set(url.get(), CURLUPART_URL, address.toUtf8().constData(), 0) != CURLUE_OK)
        return nullptr;
    const QString scheme = urlPart(url.get(), CURLUPART_SCHEME).toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return nullptr;
    if (urlPart(url.get(), CURLUPART_HOST).isEmpty())
        return nullptr;
    return url;
}

bool isTokenChar(QChar c) {
    static const QString extra = QStringLiteral("!#$%&'*+-.^_`|~");
    return c.unicode() < 128 && (c.isLetterOrNumber() || extra.contains(c));
}

bool isValidHeader(const QString& name, const QString& value) {
    if (name.isEmpty() || !std::all_of(name.begin(), name.end(), isTokenChar))
        return false;
    return !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')) &&
           !value.contains(QChar(0));
}

CurlPtr<curl_slist> headerList(const HttpHeaders& headers) {
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers) {
        // "Name;" is curl's way of sending a header with an empty value.
        const QByteArray line = value.isEmpty() ? (name + QLatin1Char(';')).toUtf8()
                                                : (name + QStringLiteral(": ") + value).toUtf8();
        curl_slist* longer = curlLibrary()->slist_append(list, line.constData());
        if (!longer) {
            curlLibrary()->slist_free_all(list);
            return nullptr;
        }
        list = longer;
    }
    return CurlPtr<curl_slist>(list);
}

struct Sink {
    QByteArray body;
    qint64 limit = 0;
    bool tooLarge = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* userData) {
    auto* sink = static_cast<Sink*>(userData);
    const size_t length = size * count;
    if (sink->body.size() + qint64(length) > sink->limit) {
        sink->tooLarge = true;
        return 0;
    }
    sink->body.append(data, qsizetype(length));
    return length;
}

int checkCancelled(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* flag = static_cast<const std::atomic<bool>*>(userData);
    return flag && flag->load() ? 1 : 0;
}

WebError::Kind transportError(CURLcode code, bool tooLarge) {
    using Kind = WebError::Kind;
    switch (code) {
        case CURLE_WRITE_ERROR:
            return tooLarge ? Kind::tooLarge : Kind::networkFailed;
        case CURLE_FILESIZE_EXCEEDED:
            return Kind::tooLarge;
        case CURLE_OPERATION_TIMEDOUT:
            return Kind::timedOut;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return Kind::hostNotFound;
        case CURLE_COULDNT_CONNECT:
            return Kind::cannotConnect;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_USE_SSL_FAILED:
            return Kind::secureConnectionFailed;
        case CURLE_TOO_MANY_REDIRECTS:
            return Kind::tooManyRedirects;
        case CURLE_ABORTED_BY_CALLBACK:
            return Kind::cancelled;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return Kind::invalidUrl;
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_WEIRD_SERVER_REPLY:
            return Kind::connectionLost;
        default:
            return Kind::networkFailed;
    }
}

// The server and path of an address, never its user, query or fragment.
QString addressForLog(const QString& address, bool pathIsSecret) {
    const CurlPtr<CURLU> url = parseUrl(address);
    if (!url)
        return QStringLiteral("an invalid address");
    QString text = urlPart(url.get(), CURLUPART_SCHEME) + QStringLiteral("://") +
                   urlPart(url.get(), CURLUPART_HOST);
    const QString port = urlPart(url.get(), CURLUPART_PORT);
    if (!port.isEmpty())
        text += QLatin1Char(':') + port;
    return text + (pathIsSecret ? QStringLiteral("/\u2026") : urlPart(url.get(), CURLUPART_PATH));
}

// "HTTP 200", "timedOut", "httpStatus (HTTP 503)", "notJson (HTTP 200)".
QString outcomeForLog(const std::optional<WebError>& error, long status) {
    const QString answered = status > 0 ? QStringLiteral("HTTP %1").arg(status) : QString();
    if (!error)
        return answered;
    const QString kind = QString::fromLatin1(nameOf(error->kind));
    return answered.isEmpty() ? kind : QStringLiteral("%1 (%2)").arg(kind, answered);
}

}  // namespace

void logRequest(const HttpRequest& request, const HttpOptions& options,
                const std::optional<WebError>& error, long status) {
    logDetail(contextLog(), QStringLiteral("%1 %2: %3")
                                .arg(QString::fromLatin1(request.method),
                                     addressForLog(request.url, options.pathIsSecret),
                                     outcomeForLog(error, status)));
}

HttpResponse exchange(const HttpRequest& request, const HttpOptions& options) {
    if (onMainThread()) {
        logLine(contextLog(), QStringLiteral("a web request was refused on the main thread"));
        return HttpResponse::failure(WebError::Kind::onMainThread);
    }
    const CurlLibrary* library = curlLibrary();
    if (!library)
        return HttpResponse::failure(WebError::Kind::networkFailed);

    CurlPtr<CURLU> url = parseUrl(request.url);
    if (!url)
        return HttpResponse::failure(WebError::Kind::invalidUrl);

    const HttpHeaders headers = mergedHeaders(
        {{QStringLiteral("User-Agent"), QStringLiteral("Tesk/" TESK_VERSION)}}, request.headers);
    for (const auto& [name, value] : headers) {
        if (!isValidHeader(name, value))
            return HttpResponse::failure(WebError::Kind::invalidHeader);
    }
    CurlPtr<curl_slist> headerLines = headerList(headers);
    CurlPtr<CURL> curl(library->easy_init());
    if (!curl || (!headerLines && !headers.empty()))
        return HttpResponse::failure(WebError::Kind::networkFailed);

    Sink sink;
    sink.limit = options.maxBodyBytes;
    CURL* h = curl.get();
    library->easy_setopt(h, CURLOPT_CURLU, url.get());
    library->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    library->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    library->easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    library->easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    library->easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    library->easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    library->easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeout.count()));
    library->easy_setopt(h, CURLOPT_TIMEOUT_MS, long(options.timeout.count()));
    library->easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxBodyBytes));
    library->easy_setopt(h, CURLOPT_HTTPHEADER, headerLines.get());
    library->easy_setopt(h, CURLOPT_WRITEFUNCTION, writeBody);
    library->easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    library->easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    library->easy_setopt(h, CURLOPT_XFERINFOFUNCTION, checkCancelled);
    library->easy_setopt(h, CURLOPT_XFERINFODATA,
                         const_cast<std::atomic<bool>*>(options.cancelled));
    if (request.method == "POST") {
        library->easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        library->easy_setopt(h, CURLOPT_POSTFIELDS, request.body.constData());
    } else if (request.method != "GET") {
        library->easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }

    const CURLcode code = library->easy_perform(h);
    if (code != CURLE_OK)
        return HttpResponse::failure(transportError(code, sink.tooLarge));
    long status = 0;
    library->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t retryAfter = 0;
    if (library->easy_getinfo(h, CURLINFO_RETRY_AFTER, &retryAfter) != CURLE_OK)
        retryAfter = 0;
    HttpResponse response;
    response.status = status;
    response.retryAfterSeconds = qint64(std::max<curl_off_t>(0, retryAfter));
    response.body = std::move(sink.body);
    return response;
}

HttpResponse send(const HttpRequest& request, const HttpOptions& options) {
    HttpResponse response = exchange(request, options);
    logRequest(request, options, response.error, response.status);
    return response;
}

}  // namespace tesk::ProviderHTTP
