/*
 * Gates and sends usage events. Analytics checks a stored opt-in flag (true when missing) and its
 * own started flag before handing any event to an EventClient. It also keeps two markers in the
 * defaults store: whether the install was counted and which local day was last counted active.
 * HttpEventClient turns each event into a compact JSON POST and runs it on its own pool, so the
 * caller never waits on the network. start() must run before anything is sent.
 */
#include "app/Analytics.h"

#include "platform/DefaultsStore.h"
#include "platform/ProviderHTTP.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace tesk {

namespace {
const QString enabledKey = QStringLiteral("vimo.analytics.enabled");
const QString lastActiveDayKey = QStringLiteral("vimo.analytics.lastActiveDay");
const QString installTrackedKey = QStringLiteral("vimo.analytics.installTracked");
}  // namespace

HttpEventClient::HttpEventClient(QString endpoint) : endpoint_(std::move(endpoint)) {
    // With one worker, posts run one at a time, never in parallel.
    pool_.setMaxThreadCount(1);
}

HttpEventClient::~HttpEventClient() {
    // Queued posts finish before the pool goes away, so destruction can block for up to the
    // 30-second timeout of each pending post.
    pool_.waitForDone();
}

void HttpEventClient::send(const QString& event, const EventProperties& properties) {
    const QUrl url(endpoint_);
    // With an empty, invalid or non-HTTP endpoint, the event is dropped without any error.
    if (endpoint_.isEmpty() || !url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        return;
    }
    QJsonObject props;
    for (auto it = properties.begin(); it != properties.end(); ++it)
        props[it.key()] = it.value();
    const QJsonObject body{{QStringLiteral("event"), event}, {QStringLiteral("properties"), props}};
    HttpRequest request;
    request.url = endpoint_;
    request.method = "POST";
    request.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    HttpOptions options;
    options.timeout = std::chrono::seconds(30);
    // The lambda holds its own copies of request and options, so the task still has them after
    // send() returns.
    pool_.start([request, options] { ProviderHTTP::send(request, options); });
}

Analytics::Analytics(DefaultsStore& defaults, EventClient& client, const Clock& clock,
                     std::function<bool()> petEnabled, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      client_(client),
      clock_(clock),
      petEnabled_(std::move(petEnabled)) {
    // An edit of the file that drops them must not count this machine again.
    defaults_.keepMarkers({installTrackedKey, lastActiveDayKey});
}

bool Analytics::isEnabled() const {
    // A missing key counts as enabled.
    return defaults_.boolValue(enabledKey).value_or(true);
}

bool Analytics::start() {
    if (!isEnabled() || started_)
        return false;
    started_ = true;
    return true;
}

void Analytics::trackInstallIfNeeded(bool onboarded) {
    if (defaults_.boolValue(installTrackedKey).value_or(false))
        return;
    // The marker is written even when send() drops the event because the counts are off or not
    // started. So the install can be counted at most once. An onboarded machine is marked without
    // being counted.
    defaults_.setBool(installTrackedKey, true);
    if (!onboarded)
        send(QStringLiteral("app_installed"));
}

void Analytics::trackDailyActive() {
    // The local calendar date in ISO form, for example "2026-03-11"; the comparison below works on
    // whole days.
    const QString today = clock_.now().toLocalTime().date().toString(Qt::ISODate);
    if (defaults_.stringValue(lastActiveDayKey) == today)
        return;
    // The day is recorded only when the event can go out. So a day that passes while the counts
    // are off is still counted if they are turned on before it ends.
    if (!isEnabled() || !started_)
        return;
    defaults_.setString(lastActiveDayKey, today);
    // A missing callback counts as "no".
    const bool pet = petEnabled_ && petEnabled_();
    send(QStringLiteral("daily_active"),
         {{QStringLiteral("pet_enabled"), pet ? QStringLiteral("yes") : QStringLiteral("no")}});
}

bool Analytics::setEnabled(bool enabled) {
    if (!enabled) {
        // This must come before the flag is written, because send() checks isEnabled(); in the
        // other order the last count would be dropped.
        if (isEnabled())
            send(QStringLiteral("analytics_disabled"));
        defaults_.setBool(enabledKey, false);
        return false;
    }
    defaults_.setBool(enabledKey, true);
    // Returns false when the counts were already started, so onWake() wiring is not set up twice.
    return start();
}

void Analytics::send(const QString& event, const EventProperties& properties) {
    if (!isEnabled() || !started_)
        return;
    client_.send(event, properties);
}

}  // namespace tesk
