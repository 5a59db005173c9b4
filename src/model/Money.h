#pragma once

#include <QString>

namespace tesk {

// A three-letter currency code ("usd" or "USD"), letters only.
bool isCurrencyCode(const QString& code);

// How many decimals a currency's minor unit has (ISO 4217): 0 for JPY or
// KRW, 3 for KWD or BHD, 2 for most and for codes not known here. Case is
// ignored.
int minorUnitDigits(const QString& code);

}  // namespace tesk
