/*
 * Turns coordinates into place names with a reverse-geocoding service: url builds the request,
 * lookup sends it on the calling thread with the user's language, and placemark reads the JSON
 * into a Placemark. townName and regionName then choose one name from the fields that were found.
 */
#include "context/ReverseGeocoder.h"

#include "platform/JsonFields.h"

#include <QLocale>
#include <initializer_list>

namespace tesk {

QString shortestDecimal(double value) {
    // Plain digits, never an exponent: services read "0.0001" more surely than "1e-04".
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // Adds ".0" to whole numbers, so 13 prints as "13" and becomes "13.0"; infinity and NaN are
    // left as printed.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

namespace ReverseGeocoder {

namespace {

// The first key whose value is non-blank, trimmed; keys later in the list are fallbacks.
std::optional<QString> firstOf(const nlohmann::json& object,
                               std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        std::optional<QString> value = jsonfield::string(object, key);
        if (value && !value->trimmed().isEmpty())
            return value->trimmed();
    }
    return std::nullopt;
}

bool isOneOf(const std::optional<QString>& value, std::initializer_list<const char*> names) {
    if (!value)
        return false;
    for (const char* name : names) {
        // Exact, case-sensitive match.
        if (*value == QLatin1String(name))
            return true;
    }
    return false;
}

// The language the user reads, for the names the service returns.
QString acceptLanguage() {
    const QStringList languages = QLocale::system().uiLanguages();
    QString first = languages.isEmpty() ? QString() : languages.first();
    // A missing or "C" locale asks for English; otherwise the first UI language comes first and
    // English second, for example "de-DE, en;q=0.5".
    if (first.isEmpty() || first == QLatin1String("C"))
        return QStringLiteral("en");
    return first + QStringLiteral(", en;q=0.5");
}

}  // namespace

QString url(const QString& base, const Coordinate& at) {
    return base + QStringLiteral("/reverse?format=jsonv2&lat=") + shortestDecimal(at.latitude) +
           QStringLiteral("&lon=") + shortestDecimal(at.longitude) +
           QStringLiteral("&zoom=10&addressdetails=1");
}

std::optional<Placemark> placemark(const nlohmann::json& answer) {
    // An object carrying an error member means nothing was found there.
    if (!answer.is_object() || jsonfield::member(answer, "error"))
        return std::nullopt;
    Placemark place;
    if (const nlohmann::json* address = jsonfield::object(answer, "address")) {
        place.locality = firstOf(*address, {"city", "town", "village", "municipality", "hamlet"});
        place.administrativeArea =
            firstOf(*address, {"state", "region", "province", "state_district", "county"});
        place.country = firstOf(*address, {"country"});
    }
    const std::optional<QString> category = jsonfield::string(answer, "category");
    const std::optional<QString> type = jsonfield::string(answer, "type");
    const std::optional<QString> name = firstOf(answer, {"name"});
    // A water body's name is kept only when the category is one of these and the type names a sea
    // or an inland water; other names are ignored.
    if (name && isOneOf(category, {"natural", "water", "waterway", "place"})) {
        if (isOneOf(type, {"ocean", "sea", "bay", "strait"}))
            place.ocean = name;
        else if (isOneOf(type, {"water", "lake", "reservoir", "lagoon", "river"}))
            place.inlandWater = name;
    }
    // An answer from which no field was read counts as no place.
    if (place == Placemark{})
        return std::nullopt;
    return place;
}

std::optional<Placemark> lookup(const QString& base, const Coordinate& at,
                                const HttpOptions& options) {
    // Out-of-range coordinates never reach the network.
    if (!at.isValid())
        return std::nullopt;
    const JsonResult answer = ProviderHTTP::json(
        url(base, at), {{QStringLiteral("Accept-Language"), acceptLanguage()}}, options);
    if (!answer.value)
        return std::nullopt;
    return placemark(*answer.value);
}

std::optional<QString> townName(const std::optional<Placemark>& place) {
    if (!place)
        return std::nullopt;
    return place->locality ? place->locality : place->administrativeArea;
}

std::optional<QString> regionName(const std::optional<Placemark>& place) {
    if (!place)
        return std::nullopt;
    // Town with country, else the town alone, then country, ocean and inland water, in that order.
    if (const std::optional<QString> town = townName(place)) {
        if (place->country)
            return *town + QStringLiteral(", ") + *place->country;
        return town;
    }
    if (place->country)
        return place->country;
    if (place->ocean)
        return place->ocean;
    return place->inlandWater;
}

}  // namespace ReverseGeocoder

}  // namespace tesk
