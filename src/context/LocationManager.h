#pragma once

#include "context/Coordinate.h"
#include "context/LocationProvider.h"
#include "context/WebClient.h"
#include "platform/DefaultsStore.h"
#include "platform/WebError.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace tesk {

// Keys of the location in the defaults store.
namespace locationKeys {
// Text: what the user typed as the location, a place name (looked up with
// the geocoding service) or "latitude,longitude" in degrees with a dot as
// the decimal mark. Missing or blank: the automatic position.
inline const QString manual = QStringLiteral("vimo.location.manual");
// Data: the last successful lookup of the typed place name, so that a start
// without network still knows the place:
// {"query": text, "latitude": number, "longitude": number, "name": text}.
inline const QString manualLookup = QStringLiteral("vimo.location.manualLookup");
}  // namespace locationKeys

// Knows roughly where the machine is and the name of the town. A location
// the user typed wins; otherwise the automatic source (GeoClue) is followed.
// Everything here happens on the main thread; lookups run on the web client.
class LocationManager : public QObject {
    Q_OBJECT
public:
    using FixHandler = std::function<void(const Coordinate&)>;
    using PlaceHandler = std::function<void(const std::optional<QString>&)>;

    // `automatic` may be null (no automatic source); it is not owned.
    LocationManager(WebClient& web, DefaultsStore& defaults, LocationProvider* automatic,
                    QObject* parent = nullptr);

    // Applies the typed location, or starts the automatic source.
    void start();
    // Asks again: a typed place whose lookup failed is looked up anew.
    void requestFix();

    const std::optional<Coordinate>& coordinate() const { return coordinate_; }
    const std::optional<QString>& placeName() const { return placeName_; }
    // Called with every new position.
    void setOnUpdate(FixHandler handler) { onUpdate_ = std::move(handler); }
    // Called whenever the place name is replaced (also by none).
    void setOnPlaceName(PlaceHandler handler) { onPlaceName_ = std::move(handler); }

    QString manualLocation() const;
    // Stores the text and applies it; blank returns to the automatic source.
    void setManualLocation(const QString& text);
    // Why the typed location is not in use, for the settings; none when it is
    // (or when none is typed).
    const std::optional<QString>& manualProblem() const { return manualProblem_; }

    static std::optional<Coordinate> parseCoordinates(const QString& text);
    static QString geocodingUrl(const QString& base, const QString& placeName);

    struct Place {
        Coordinate at;
        QString name;
    };
    // The first result of a geocoding answer; none when it lacks a valid
    // point or a name.
    static std::optional<Place> firstPlace(const nlohmann::json& answer);

private:
    struct Lookup {
        std::optional<Coordinate> at;
        QString name;
        std::optional<WebError> error;
    };

    void applyManual();
    void lookUp(const QString& query);
    void finishLookup(const QString& query, const Lookup& result);
    void onAutomaticFix(const Coordinate& fix);
    void setFix(const Coordinate& fix, const std::optional<QString>& knownName);
    void setPlaceName(const std::optional<QString>& name);

    WebClient& web_;
    DefaultsStore& defaults_;
    LocationProvider* automatic_;
    std::optional<Coordinate> coordinate_;
    std::optional<QString> placeName_;
    std::optional<QString> manualProblem_;
    FixHandler onUpdate_;
    PlaceHandler onPlaceName_;
    bool started_ = false;
    bool lookupInFlight_ = false;
    // Answers to older fixes or older typed texts are dropped.
    quint64 fixGeneration_ = 0;
    quint64 manualGeneration_ = 0;
};

}  // namespace tesk
