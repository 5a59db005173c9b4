#pragma once

#include <QString>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

namespace tesk::jsonfield {

// Readers of one member of a JSON object that never throw: a missing member,
// a value of another type or a value out of range reads as nullopt.

inline const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

inline const nlohmann::json* object(const nlohmann::json& object, const char* key) {
    const nlohmann::json* value = member(object, key);
    return value && value->is_object() ? value : nullptr;
}

inline std::optional<QString> string(const nlohmann::json& object, const char* key) {
    const nlohmann::json* value = member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get_ref<const std::string&>());
}

// Any JSON number, integer or not, that is finite.
inline std::optional<double> number(const nlohmann::json& object, const char* key) {
    const nlohmann::json* value = member(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    const double d = value->get<double>();
    return std::isfinite(d) ? std::optional(d) : std::nullopt;
}

// An integer JSON number (not 3.0, not true) that fits an int.
inline std::optional<int> integer(const nlohmann::json& object, const char* key) {
    const nlohmann::json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<int>::max()))
            return std::nullopt;
        return int(u);
    }
    if (value->is_number_integer()) {
        const auto i = value->get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(i);
    }
    return std::nullopt;
}

}  // namespace tesk::jsonfield
