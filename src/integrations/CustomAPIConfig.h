#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace tesk {

struct HTTPHeaderEntry {
    QUuid id;
    QString name;
    QString value;
    friend bool operator==(const HTTPHeaderEntry&, const HTTPHeaderEntry&) = default;
};

struct CustomAPIField {
    QUuid id;
    QString label;     // the line's caption on the wallpaper
    QString jsonPath;  // dotted path into the answer
    friend bool operator==(const CustomAPIField&, const CustomAPIField&) = default;
};

// One JSON endpoint the user points Tesk at. Its headers may carry
// credentials, so the list of them lives in the keyring, never in a file.
struct CustomAPIConfig {
    QUuid id;
    QString name;
    QString urlString;
    std::vector<HTTPHeaderEntry> headers;
    std::vector<CustomAPIField> fields;
    friend bool operator==(const CustomAPIConfig&, const CustomAPIConfig&) = default;
};

// A stored endpoint list read back. Entries that cannot be read are left out
// and counted, so that the owner can keep the stored bytes instead of writing
// the shorter list over them.
struct DecodedCustomAPIs {
    std::vector<CustomAPIConfig> configs;
    int skipped = 0;
    // False when the bytes are not a JSON array at all.
    bool readable = true;
};

// The stored form: an object with "id", "name", "urlString", "headers" and
// "fields". Reading also takes the earlier single-value form ("headerLine",
// "jsonPath"); a missing key gets its empty value and a missing id a new one.
nlohmann::json customAPIToJson(const CustomAPIConfig& config);
std::optional<CustomAPIConfig> customAPIFromJson(const nlohmann::json& object);

QByteArray encodeCustomAPIs(const std::vector<CustomAPIConfig>& configs);
DecodedCustomAPIs decodeCustomAPIs(const QByteArray& bytes);

}  // namespace tesk
