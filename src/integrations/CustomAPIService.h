#pragma once

#include "integrations/CustomAPIConfig.h"
#include "model/IntegrationRecords.h"
#include "platform/ProviderHTTP.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace tesk {

struct HeaderField {
    QString name;
    QString value;
    friend bool operator==(const HeaderField&, const HeaderField&) = default;
};

// One value of an answer that a field could show: its dotted path (empty for
// an answer that is a single value) and the value as it would be shown.
struct JsonLeaf {
    QString path;
    QString preview;
    friend bool operator==(const JsonLeaf&, const JsonLeaf&) = default;
};

// What a test call of an endpoint found: the leaves to pick fields from, or
// the error text.
struct TestCallResult {
    std::vector<JsonLeaf> leaves;
    std::optional<QString> error;
};

// Calls of user-defined JSON endpoints and the reading of their answers.
// Stateless; the calls block and belong on worker threads.
namespace CustomAPIService {

inline constexpr int testCallMaxLeaves = 250;
inline constexpr int testCallMaxArrayItems = 5;

// Every field's value from one call of the endpoint, or the error text to
// show: "Invalid URL", "HTTP <status>", a transport or JSON failure, a
// refused header, or "selected paths not found in response".
CustomAPIResult fetch(const CustomAPIConfig& config, const HttpOptions& options);

// The endpoint's address and headers called once, and the answer's leaves
// (flatten with the test call's limits).
TestCallResult testCall(const CustomAPIConfig& config, const HttpOptions& options);

// One GET with "Accept: application/json", which a header entry may replace.
// Entries with a blank name are left out. A status outside 200..299 fails as
// "HTTP <status>"; any JSON value is accepted at the top level.
JsonResult fetchJSON(const QString& urlString, const std::vector<HTTPHeaderEntry>& headers,
                     const HttpOptions& options);

// The scalar at `path` ("data.items.0.price"): object keys first, then array
// indexes; empty segments are skipped. Null when the path leads nowhere or to
// an object or array.
const nlohmann::json* extract(const nlohmann::json& json, const QString& path);

// A value as one line of text: 3.14159 as "3.14", 42.0 as "42", true as "1",
// null as "null", a string as it is (control characters as spaces, at most
// maxTextLength characters).
QString format(const nlohmann::json& value);
inline constexpr qsizetype maxTextLength = 256;

// Every scalar of `json` with its path, depth first, object keys in byte
// order, only the first `maxArrayItems` of each array and at most `maxLeaves`.
std::vector<JsonLeaf> flatten(const nlohmann::json& json, int maxLeaves = testCallMaxLeaves,
                              int maxArrayItems = testCallMaxArrayItems);

// A leaf's path as listed to the user: "(response)" for the whole answer, and
// a key of the answer as one line of bounded length (the path itself stays
// exact, for adding it as a field).
QString displayPath(const QString& path);

// "Name: value" split at the first colon, both parts trimmed; nothing when
// either is empty.
std::optional<HeaderField> parseHeader(const QString& line);

// Why a header cannot be sent, or nothing when it can: the name must be an
// HTTP token, and the value may hold no line break or NUL. The text names the
// header, never its value.
std::optional<QString> headerProblem(const QString& name, const QString& value);

// True for an http or https address with a host.
bool isCallableAddress(const QString& urlString);

}  // namespace CustomAPIService

}  // namespace tesk
