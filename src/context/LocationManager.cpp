/*
 * Keeps the machine's coordinate and town name current, taken either from a typed location or from
 * the automatic provider. applyManual chooses the source. Blank text starts the provider, and
 * "lat,lon" text becomes a fix at once. A place name reuses the stored last lookup when its query
 * matches, else it goes to the geocoding service. Every fix passes through setFix, which reports
 * the coordinate and then either takes the known name or reverse-geocodes one. Two generation
 * counters drop worker answers overtaken by newer typed text or a newer fix, and nothing is
 * applied before start().
 */
#include "context/LocationManager.h"

#include "context/ReverseGeocoder.h"
#include "platform/JsonFields.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

namespace tesk {

namespace {

// "de_DE" gives "de"; a locale whose first part is not two letters, such as "C", falls back to
// "en".
QString searchLanguage() {
    const QString language = QLocale::system().name().section(QLatin1Char('_'), 0, 0).toLower();
    return language.size() == 2 ? language : QStringLiteral("en");
}

}  // namespace

LocationManager::LocationManager(WebClient& web, DefaultsStore& defaults,
                                 LocationProvider* automatic, QObject* parent)
    : QObject(parent), web_(web), defaults_(defaults), automatic_(automatic) {
    // Automatic fixes go through onAutomaticFix, which ignores them while a location is typed.
    if (automatic_)
        automatic_->setFixHandler([this](const Coordinate& fix) { onAutomaticFix(fix); });
}

void LocationManager::start() {
    started_ = true;
    applyManual();
}

void LocationManager::requestFix() {
    if (!started_)
        return;
    const QString typed = manualLocation();
    if (typed.isEmpty()) {
        if (automatic_)
            automatic_->start();
    } else if (!coordinate_ && !lookupInFlight_ && !parseCoordinates(typed)) {
        lookUp(typed);
    }
}

QString LocationManager::manualLocation() const {
    return defaults_.stringValue(locationKeys::manual).value_or(QString()).trimmed();
}

void LocationManager::setManualLocation(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        defaults_.remove(locationKeys::manual);
    else
        defaults_.setString(locationKeys::manual, trimmed);
    // Before start() the text is only stored; start() applies it.
    if (started_)
        applyManual();
}

std::optional<Coordinate> LocationManager::parseCoordinates(const QString& text) {
    // Two decimal numbers with an optional sign, up to three integer digits and a comma between
    // them, spaces allowed: " 52.52, 13.40 " matches, "52,5 13" does not.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*([+-]?\d{1,3}(?:\.\d+)?)\s*,\s*([+-]?\d{1,3}(?:\.\d+)?)\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const Coordinate at{match.captured(1).toDouble(), match.captured(2).toDouble()};
    return at.isValid() ? std::optional(at) : std::nullopt;
}

QString LocationManager::geocodingUrl(const QString& base, const QString& placeName) {
    // The name is percent-encoded so spaces, '&' or non-ASCII cannot break the query; count=1 asks
    // for a single result.
    return base + QStringLiteral("/v1/search?name=") +
           QString::fromLatin1(QUrl::toPercentEncoding(placeName)) +
           QStringLiteral("&count=1&format=json&language=") + searchLanguage();
}

void LocationManager::applyManual() {
    // The new generation makes a lookup still running for the previous text discard its answer.
    ++manualGeneration_;
    manualProblem_.reset();
    const QString typed = manualLocation();
    if (typed.isEmpty()) {
        if (automatic_)
            automatic_->start();
        return;
    }
    // A typed location wins, so the automatic source is stopped.
    if (automatic_)
        automatic_->stop();
    if (const std::optional<Coordinate> at = parseCoordinates(typed)) {
        setFix(*at, std::nullopt);
        return;
    }
    const std::optional<QJsonValue> stored = defaults_.dataValue(locationKeys::manualLookup);
    // The stored lookup counts only when its query equals the current text and it has a valid
    // point and a name; missing numbers become NaN rather than 0.
    if (stored && stored->isObject()) {
        const QJsonObject lookup = stored->toObject();
        const Coordinate at{lookup.value(QStringLiteral("latitude")).toDouble(NAN),
                            lookup.value(QStringLiteral("longitude")).toDouble(NAN)};
        const QString name = lookup.value(QStringLiteral("name")).toString();
        if (lookup.value(QStringLiteral("query")).toString() == typed && at.isValid() &&
            !name.isEmpty()) {
            setFix(at, name);
            return;
        }
    }
    lookUp(typed);
}

std::optional<LocationManager::Place> LocationManager::firstPlace(const nlohmann::json& answer) {
    const nlohmann::json* results = jsonfield::member(answer, "results");
    if (!results || !results->is_array() || results->empty())
        return std::nullopt;
    const nlohmann::json& first = results->front();
    const std::optional<double> latitude = jsonfield::number(first, "latitude");
    const std::optional<double> longitude = jsonfield::number(first, "longitude");
    const std::optional<QString> name = jsonfield::string(first, "name");
    if (!latitude || !longitude || !name || name->trimmed().isEmpty())
        return std::nullopt;
    const Coordinate at{*latitude, *longitude};
    if (!at.isValid())
        return std::nullopt;
    return Place{at, name->trimmed()};
}

void LocationManager::lookUp(const QString& query) {
    const QString url = geocodingUrl(web_.endpoints().openMeteoGeocoding, query);
    const HttpOptions options = web_.options();
    const quint64 generation = manualGeneration_;
    lookupInFlight_ = true;
    web_.run<Lookup>(
        this,
        [url, options]() -> Lookup {
            const JsonResult answer = ProviderHTTP::json(url, {}, options);
            if (!answer.value)
                return Lookup{std::nullopt, {}, answer.error};
            const std::optional<Place> place = firstPlace(*answer.value);
            if (!place)
                return {};
            return Lookup{place->at, place->name, {}};
        },
        [this, query, generation](Lookup result) {
            // Cleared even for a stale answer, so requestFix can try again.
            lookupInFlight_ = false;
            if (generation == manualGeneration_)
                finishLookup(query, result);
        });
}

void LocationManager::finishLookup(const QString& query, const Lookup& result) {
    // On failure the previous coordinate stays; only the problem text for the settings is set.
    if (!result.at) {
        manualProblem_ = result.error
                             ? QCoreApplication::translate("LocationManager",
                                                           "The place could not be looked up: %1")
                                   .arg(result.error->text())
                             : QCoreApplication::translate(
                                   "LocationManager", "No place called \u201c%1\u201d was found.")
                                   .arg(query);
        logLine(contextLog(), result.error
                                  ? QStringLiteral("location: the typed place could not "
                                                   "be looked up (%1)")
                                        .arg(result.error->text())
                                  : QStringLiteral("location: the typed place was not found"));
        return;
    }
    // Stored so that a later start without network resolves the same text in applyManual.
    defaults_.setData(locationKeys::manualLookup,
                      QJsonObject{{QStringLiteral("query"), query},
                                  {QStringLiteral("latitude"), result.at->latitude},
                                  {QStringLiteral("longitude"), result.at->longitude},
                                  {QStringLiteral("name"), result.name}});
    setFix(*result.at, result.name);
}

void LocationManager::onAutomaticFix(const Coordinate& fix) {
    if (manualLocation().isEmpty())
        setFix(fix, std::nullopt);
}

void LocationManager::setFix(const Coordinate& fix, const std::optional<QString>& knownName) {
    // Incremented even when a name is known, so a reverse lookup still pending for an earlier fix
    // cannot overwrite the name.
    const quint64 generation = ++fixGeneration_;
    coordinate_ = fix;
    if (onUpdate_)
        onUpdate_(fix);
    if (knownName) {
        setPlaceName(knownName);
        return;
    }
    const QString base = web_.endpoints().reverseGeocoding;
    const HttpOptions options = web_.options();
    web_.run<std::optional<Placemark>>(
        this, [base, fix, options] { return ReverseGeocoder::lookup(base, fix, options); },
        [this, generation](std::optional<Placemark> place) {
            if (generation == fixGeneration_)
                setPlaceName(ReverseGeocoder::townName(place));
        });
}

void LocationManager::setPlaceName(const std::optional<QString>& name) {
    // None is passed on too, so a listener also learns that the name was cleared.
    placeName_ = name;
    if (onPlaceName_)
        onPlaceName_(placeName_);
}

}  // namespace tesk
