#include "model/Money.h"

#include <QStringList>
#include <algorithm>

namespace tesk {

bool isCurrencyCode(const QString& code) {
    return code.size() == 3 && std::all_of(code.begin(), code.end(), [](QChar c) {
               return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                      (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
           });
}

int minorUnitDigits(const QString& code) {
    static const QStringList none{
        QStringLiteral("BIF"), QStringLiteral("CLP"), QStringLiteral("DJF"), QStringLiteral("GNF"),
        QStringLiteral("ISK"), QStringLiteral("JPY"), QStringLiteral("KMF"), QStringLiteral("KRW"),
        QStringLiteral("PYG"), QStringLiteral("RWF"), QStringLiteral("UGX"), QStringLiteral("UYI"),
        QStringLiteral("VND"), QStringLiteral("VUV"), QStringLiteral("XAF"), QStringLiteral("XOF"),
        QStringLiteral("XPF")};
    static const QStringList three{
        QStringLiteral("BHD"), QStringLiteral("IQD"), QStringLiteral("JOD"), QStringLiteral("KWD"),
        QStringLiteral("LYD"), QStringLiteral("OMR"), QStringLiteral("TND")};
    static const QStringList four{QStringLiteral("CLF"), QStringLiteral("UYW")};
    const QString upper = code.toUpper();
    if (none.contains(upper))
        return 0;
    if (three.contains(upper))
        return 3;
    if (four.contains(upper))
        return 4;
    return 2;
}

}  // namespace tesk
