/*
 * Reads and changes Xfce's desktop picture by calling the xfconf service on the session bus, each
 * call blocking up to five seconds. Every public call first fetches all properties under
 * /backdrop, picks the last-image properties of the output's workspaces sorted by workspace
 * number, falling back to the output's position when none carry its name, and then reads their
 * paths or writes each of them. A change succeeds only when every write was taken.
 */
#include "platform/XfcePicture.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QRegularExpression>
#include <algorithm>

namespace tesk {

namespace {

constexpr int kCallTimeoutMs = 5000;
const QString kChannel = QStringLiteral("xfce4-desktop");

// Every xfconf call here passes the channel name first, then the method's own arguments.
QDBusMessage xfconfCall(const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.xfce.Xfconf"),
                                                       QStringLiteral("/org/xfce/Xfconf"),
                                                       QStringLiteral("org.xfce.Xfconf"), method);
    call.setArguments(QVariantList{kChannel} + arguments);
    return call;
}

QString cannotReach() {
    return QStringLiteral(
        "Tesk could not reach xfconf on the session bus, through which Xfce changes its "
        "desktop picture. Is xfconf installed?");
}

QString imageProperty(const QString& monitor, int workspace) {
    return QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/last-image")
        .arg(monitor, QString::number(workspace));
}

struct ImageProperty {
    QString name;
    QString monitor;
    int workspace = 0;
};

std::vector<ImageProperty> imageProperties(const QStringList& properties) {
    // Captures the monitor part, any text, and the workspace number;
    // monitorHDMI-1/workspace2/last-image gives monitor HDMI-1 and workspace 2, and the sort puts
    // workspace 0 first.
    static const QRegularExpression pattern(
        QStringLiteral("^/backdrop/screen0/monitor(.+)/workspace(\\d+)/last-image$"));
    std::vector<ImageProperty> found;
    for (const QString& name : properties) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            found.push_back({name, match.captured(1), match.captured(2).toInt()});
    }
    std::sort(found.begin(), found.end(), [](const ImageProperty& a, const ImageProperty& b) {
        return a.workspace < b.workspace;
    });
    return found;
}

QStringList namesOn(const std::vector<ImageProperty>& properties, const QString& monitor) {
    QStringList names;
    for (const ImageProperty& property : properties) {
        if (property.monitor == monitor)
            names << property.name;
    }
    return names;
}

}  // namespace

XfcePicture::XfcePicture(QDBusConnection bus, OutputOrder outputOrder)
    : bus_(std::move(bus)), outputOrder_(std::move(outputOrder)) {}

// Any other error, such as a timeout or an absent service, gives nothing, so callers report xfconf
// as unreachable.
std::optional<QVariantMap> XfcePicture::backdropProperties() {
    const QDBusMessage reply =
        bus_.call(xfconfCall(QStringLiteral("GetAllProperties"), {QStringLiteral("/backdrop")}),
                  QDBus::Block, kCallTimeoutMs);
    // xfconf's own errors say the channel holds no picture yet: an answer.
    if (reply.type() == QDBusMessage::ErrorMessage)
        return reply.errorName().startsWith(QLatin1String("org.xfce.Xfconf.Error"))
                   ? std::optional<QVariantMap>(QVariantMap())
                   : std::nullopt;
    // A successful reply carries the property map as its first argument.
    return qdbus_cast<QVariantMap>(reply.arguments().value(0));
}

std::optional<XfcePicture::Workspaces> XfcePicture::workspacesOf(const QString& output) {
    const std::optional<QVariantMap> all = backdropProperties();
    if (!all)
        return std::nullopt;
    const std::vector<ImageProperty> images = imageProperties(all->keys());
    QStringList names = namesOn(images, output);
    // Older names number monitors by position: an output third in outputOrder_ has index 2, so
    // monitor2 properties are used.
    if (names.isEmpty() && outputOrder_) {
        const qsizetype number = outputOrder_().indexOf(output);
        if (number >= 0)
            names = namesOn(images, QString::number(number));
    }
    Workspaces workspaces{names, {}};
    for (const QString& name : names)
        workspaces.paths << all->value(name).toString();
    return workspaces;
}

bool XfcePicture::write(const QString& property, const QString& path) {
    const QDBusMessage call = path.isEmpty()
                                  ? xfconfCall(QStringLiteral("ResetProperty"), {property, false})
                                  : xfconfCall(QStringLiteral("SetProperty"),
                                               {property, QVariant::fromValue(QDBusVariant(path))});
    // Any reply but a method return, an error or timeout included, counts as not taken.
    return bus_.call(call, QDBus::Block, kCallTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

std::optional<QString> XfcePicture::current(const QString& output) {
    const std::optional<Workspaces> workspaces = workspacesOf(output);
    if (!workspaces)
        return std::nullopt;
    // value(0) gives the first workspace's path, or an empty string when the output has no picture
    // properties.
    return workspaces->paths.value(0);
}

std::optional<SavedPicture> XfcePicture::saved(const QString& output) {
    const std::optional<Workspaces> workspaces = workspacesOf(output);
    if (!workspaces)
        return std::nullopt;
    SavedPicture picture;
    picture.workspacePaths = workspaces->paths;
    picture.path = picture.workspacePaths.value(0);
    return picture;
}

PictureChange XfcePicture::set(const QString& output, const QString& path) {
    const std::optional<Workspaces> workspaces = workspacesOf(output);
    if (!workspaces)
        return PictureChange::notSupported(cannotReach());
    // With no properties yet, the one for workspace 0 under the output's name is written.
    if (workspaces->properties.isEmpty())
        return outcome(write(imageProperty(output, 0), path), output);
    bool taken = true;
    // write() runs first so every property is tried even after a failure; one failed write keeps
    // taken false.
    for (const QString& name : workspaces->properties)
        taken = write(name, path) && taken;
    return outcome(taken, output);
}

PictureChange XfcePicture::restore(const QString& output, const SavedPicture& picture) {
    const std::optional<Workspaces> workspaces = workspacesOf(output);
    if (!workspaces)
        return PictureChange::notSupported(cannotReach());
    bool taken = true;
    // Workspaces beyond those saved fall back to picture.path: with two saved paths and three
    // workspaces, the third gets picture.path; an empty path resets the property.
    for (qsizetype workspace = 0; workspace < workspaces->properties.size(); ++workspace) {
        taken = write(workspaces->properties.at(workspace),
                      picture.workspacePaths.value(workspace, picture.path)) &&
                taken;
    }
    return outcome(taken, output);
}

PictureChange XfcePicture::outcome(bool taken, const QString& output) {
    if (!taken) {
        return PictureChange::failure(
            QStringLiteral("Xfce did not take the new desktop picture for %1.").arg(output));
    }
    return PictureChange::success();
}

}  // namespace tesk
