#include "platform/AddressOverrides.h"

#include <QUrl>
#include <algorithm>

namespace tesk {

namespace {

QString withoutTrailingSlashes(QString address) {
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

}  // namespace

bool isBaseAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

QStringList applyAddressOverrides(const QJsonObject& overrides,
                                  const std::vector<NamedAddress>& addresses) {
    QStringList problems;
    for (auto entry = overrides.begin(); entry != overrides.end(); ++entry) {
        const QString& name = entry.key();
        const auto known = std::find_if(addresses.begin(), addresses.end(),
                                        [&](const NamedAddress& a) { return a.name == name; });
        if (known == addresses.end()) {
            problems << QStringLiteral("\"%1\" names no web service; it is ignored").arg(name);
            continue;
        }
        const QString given = entry.value().toString().trimmed();
        if (!entry.value().isString() || !isBaseAddress(given)) {
            problems << QStringLiteral(
                            "the address of \"%1\" is not an http or https address; "
                            "the built-in one is used")
                            .arg(name);
            continue;
        }
        *known->address = withoutTrailingSlashes(given);
    }
    return problems;
}

}  // namespace tesk
