#include "platform/PlasmaPicture.h"

#include <QDBusMessage>
#include <QUrl>

namespace tesk {

namespace {

constexpr int kCallTimeoutMs = 5000;

// Runs `script` in plasmashell; what it printed, or the error's text.
QDBusMessage evaluate(QDBusConnection& bus, const QString& script) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
        QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
    call << script;
    return bus.call(call, QDBus::Block, kCallTimeoutMs);
}

QString printed(const QDBusMessage& reply) {
    QString text = reply.arguments().value(0).toString();
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// No plasmashell on the bus, or no bus at all.
bool unreachable(const QDBusMessage& reply) {
    static const QStringList kErrors{QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
                                     QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
                                     QStringLiteral("org.freedesktop.DBus.Error.NoServer")};
    return kErrors.contains(reply.errorName());
}

}  // namespace

QString javaScriptString(const QString& text) {
    QString literal = QStringLiteral("\"");
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            literal += QLatin1Char('\\') + c;
        // Line ends, other control characters and the two separators that
        // end a line in JavaScript are written as escapes.
        else if (code < 0x20 || code == 0x7f || code == 0x2028 || code == 0x2029)
            literal += QStringLiteral("\\u%1").arg(code, 4, 16, QLatin1Char('0'));
        else
            literal += c;
    }
    return literal + QLatin1Char('"');
}

QString plasmaSetPictureScript(int screen, const QString& path) {
    return QStringLiteral(
               "var uri = %1;\n"
               "desktops().forEach(function (d) {\n"
               "    if (%2 >= 0 && d.screen !== %2) return;\n"
               "    d.wallpaperPlugin = \"org.kde.image\";\n"
               "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
               "    d.writeConfig(\"Image\", uri);\n"
               "});\n")
        .arg(javaScriptString(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)),
             QString::number(screen));
}

QString plasmaReadPictureScript(int screen) {
    return QStringLiteral(
               "var image = null;\n"
               "desktops().forEach(function (d) {\n"
               "    if (image !== null || (%1 >= 0 && d.screen !== %1)) return;\n"
               "    if (d.wallpaperPlugin !== \"org.kde.image\") return;\n"
               "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
               "    image = d.readConfig(\"Image\");\n"
               "});\n"
               "print(image === null ? \"\" : image);\n")
        .arg(screen);
}

PlasmaPicture::PlasmaPicture(QDBusConnection bus, OutputOrder outputOrder)
    : bus_(std::move(bus)), outputOrder_(std::move(outputOrder)) {}

int PlasmaPicture::screenOf(const QString& output) const {
    return outputOrder_ ? int(outputOrder_().indexOf(output)) : -1;
}

std::optional<QString> PlasmaPicture::current(const QString& output) {
    const QDBusMessage reply = evaluate(bus_, plasmaReadPictureScript(screenOf(output)));
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    const QString image = printed(reply);
    if (!image.contains(QStringLiteral("://")))
        return image;
    const QUrl uri(image);
    return uri.isLocalFile() ? std::optional<QString>(uri.toLocalFile()) : std::nullopt;
}

PictureChange PlasmaPicture::set(const QString& output, const QString& path) {
    const QDBusMessage reply = evaluate(bus_, plasmaSetPictureScript(screenOf(output), path));
    if (reply.type() == QDBusMessage::ReplyMessage)
        return PictureChange::success();
    if (unreachable(reply)) {
        return PictureChange::notSupported(
            QStringLiteral("Plasma's desktop shell is not running, so Tesk cannot change the "
                           "desktop picture."));
    }
    return PictureChange::failure(QStringLiteral("Plasma did not take the new desktop picture: %1")
                                      .arg(reply.errorMessage()));
}

}  // namespace tesk
