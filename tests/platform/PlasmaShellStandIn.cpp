#include "PlasmaShellStandIn.h"

#include <QDBusMessage>

namespace tesk::test {

namespace {

const QString kPath = QStringLiteral("/PlasmaShell");
const QString kName = QStringLiteral("org.kde.plasmashell");

// Desktops as Plasma's scripting shows them; each keeps its settings per
// configuration group.
const char* const kDesktops = R"(
var printed = "";
function print(text) { printed += String(text) + "\n"; }
function makeDesktop(screen) {
    var settings = {};
    return {
        screen: screen,
        wallpaperPlugin: "org.kde.color",
        currentConfigGroup: [],
        writeConfig: function (key, value) {
            settings[this.currentConfigGroup.join("/") + "/" + key] = String(value);
        },
        readConfig: function (key) {
            var value = settings[this.currentConfigGroup.join("/") + "/" + key];
            return value === undefined ? "" : value;
        }
    };
}
var allDesktops = [];
function desktops() { return allDesktops; }
)";

}  // namespace

PlasmaShellStandIn::PlasmaShellStandIn(QDBusConnection bus, int screens) : bus_(std::move(bus)) {
    engine_.evaluate(QString::fromLatin1(kDesktops));
    for (int screen = 0; screen < screens; ++screen)
        engine_.evaluate(QStringLiteral("allDesktops.push(makeDesktop(%1));").arg(screen));
    registered_ = bus_.registerVirtualObject(kPath, this) && bus_.registerService(kName);
}

PlasmaShellStandIn::~PlasmaShellStandIn() {
    bus_.unregisterService(kName);
    bus_.unregisterObject(kPath);
}

QString PlasmaShellStandIn::evaluate(const QString& script) {
    engine_.evaluate(QStringLiteral("printed = \"\";"));
    const QJSValue result = engine_.evaluate(script);
    if (result.isError())
        return QStringLiteral("error: ") + result.toString();
    return engine_.globalObject().property(QStringLiteral("printed")).toString();
}

QString PlasmaShellStandIn::introspect(const QString&) const {
    return QStringLiteral("<interface name=\"org.kde.PlasmaShell\"/>");
}

bool PlasmaShellStandIn::handleMessage(const QDBusMessage& message,
                                       const QDBusConnection& connection) {
    if (message.member() != QLatin1String("evaluateScript"))
        return false;
    const QString printed = evaluate(message.arguments().value(0).toString());
    // Plasma answers a script that failed with a D-Bus error.
    if (printed.startsWith(QLatin1String("error: ")))
        connection.send(
            message.createErrorReply(QStringLiteral("org.kde.PlasmaShell.Error"), printed));
    else
        connection.send(message.createReply(printed));
    return true;
}

}  // namespace tesk::test
