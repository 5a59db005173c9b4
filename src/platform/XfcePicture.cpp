#include "platform/XfcePicture.h"

#include <QRegularExpression>
#include <algorithm>

namespace tesk {

namespace {

const QString kXfconf = QStringLiteral("xfconf-query");

QStringList onChannel(const QStringList& arguments) {
    return QStringList{QStringLiteral("-c"), QStringLiteral("xfce4-desktop")} + arguments;
}

QString cannotRun() {
    return QStringLiteral(
        "Tesk could not run xfconf-query, through which Xfce changes its desktop picture. "
        "Is xfconf installed?");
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

XfcePicture::XfcePicture(ToolRunner& runner, OutputOrder outputOrder)
    : runner_(runner), outputOrder_(std::move(outputOrder)) {}

std::optional<QStringList> XfcePicture::listProperties() {
    const ToolRun listed = runner_.run(kXfconf, onChannel({QStringLiteral("-l")}));
    if (!listed.succeeded())
        return std::nullopt;
    return outputLines(listed);
}

QStringList XfcePicture::imagePropertiesOf(const QStringList& properties,
                                           const QString& output) const {
    const std::vector<ImageProperty> images = imageProperties(properties);
    QStringList names = namesOn(images, output);
    if (names.isEmpty() && outputOrder_) {
        const qsizetype number = outputOrder_().indexOf(output);
        if (number >= 0)
            names = namesOn(images, QString::number(number));
    }
    return names;
}

std::optional<QString> XfcePicture::current(const QString& output) {
    const std::optional<QStringList> properties = listProperties();
    if (!properties)
        return std::nullopt;
    const QStringList names = imagePropertiesOf(*properties, output);
    if (names.isEmpty())
        return std::nullopt;
    const ToolRun read = runner_.run(kXfconf, onChannel({QStringLiteral("-p"), names.first()}));
    if (!read.succeeded())
        return std::nullopt;
    return outputValue(read);
}

bool XfcePicture::write(const QString& property, const QString& path, bool create) {
    QStringList arguments{QStringLiteral("-p"), property};
    if (create)
        arguments << QStringLiteral("-n") << QStringLiteral("-t") << QStringLiteral("string");
    arguments << QStringLiteral("-s") << path;
    return runner_.run(kXfconf, onChannel(arguments)).succeeded();
}

PictureChange XfcePicture::set(const QString& output, const QString& path) {
    const std::optional<QStringList> properties = listProperties();
    if (!properties)
        return PictureChange::notSupported(cannotRun());
    const QStringList names = imagePropertiesOf(*properties, output);
    bool taken = names.isEmpty() ? write(imageProperty(output, 0), path, true) : true;
    for (const QString& name : names)
        taken = write(name, path, false) && taken;
    if (!taken) {
        return PictureChange::failure(
            QStringLiteral("Xfce did not take the new desktop picture for %1.").arg(output));
    }
    return PictureChange::success();
}

}  // namespace tesk
