#pragma once

#include <QString>
#include <optional>

namespace tesk {

// gsettings reads and writes values as GVariant text. A string is quoted,
// its quote and backslash escaped: 'it\'s', or "it's" as gsettings prints it.

// `value` as a string literal gsettings accepts whatever it holds.
QString gvariantStringLiteral(const QString& value);
// The string a literal stands for; nothing when `text` is not one.
std::optional<QString> gvariantStringValue(const QString& text);

}  // namespace tesk
