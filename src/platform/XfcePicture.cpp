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

std::optional<QStringList> XfcePicture::propertiesOf(const QString& output) {
    const ToolRun listed = runner_.run(kXfconf, onChannel({QStringLiteral("-l")}));
    if (!listed.succeeded())
        return std::nullopt;
    const std::vector<ImageProperty> images = imageProperties(outputLines(listed));
    QStringList names = namesOn(images, output);
    if (names.isEmpty() && outputOrder_) {
        const qsizetype number = outputOrder_().indexOf(output);
        if (number >= 0)
            names = namesOn(images, QString::number(number));
    }
    return names;
}

std::optional<QString> XfcePicture::read(const QString& property) {
    const ToolRun read = runner_.run(kXfconf, onChannel({QStringLiteral("-p"), property}));
    if (!read.succeeded())
        return std::nullopt;
    return outputValue(read);
}

bool XfcePicture::write(const QString& property, const QString& path, bool create) {
    QStringList arguments{QStringLiteral("-p"), property};
    if (path.isEmpty()) {
        arguments << QStringLiteral("-r");
    } else {
        if (create)
            arguments << QStringLiteral("-n") << QStringLiteral("-t") << QStringLiteral("string");
        arguments << QStringLiteral("-s") << path;
    }
    return runner_.run(kXfconf, onChannel(arguments)).succeeded();
}

std::optional<QString> XfcePicture::current(const QString& output) {
    const std::optional<QStringList> names = propertiesOf(output);
    if (!names)
        return std::nullopt;
    return names->isEmpty() ? QString() : read(names->first());
}

std::optional<SavedPicture> XfcePicture::saved(const QString& output) {
    const std::optional<QStringList> names = propertiesOf(output);
    if (!names)
        return std::nullopt;
    SavedPicture picture;
    for (const QString& name : *names) {
        const std::optional<QString> path = read(name);
        if (!path)
            return std::nullopt;
        picture.workspacePaths << *path;
    }
    picture.path = picture.workspacePaths.value(0);
    return picture;
}

PictureChange XfcePicture::set(const QString& output, const QString& path) {
    const std::optional<QStringList> names = propertiesOf(output);
    if (!names)
        return PictureChange::notSupported(cannotRun());
    bool taken = names->isEmpty() ? write(imageProperty(output, 0), path, true) : true;
    for (const QString& name : *names)
        taken = write(name, path, false) && taken;
    return outcome(taken, output);
}

PictureChange XfcePicture::restore(const QString& output, const SavedPicture& picture) {
    const std::optional<QStringList> names = propertiesOf(output);
    if (!names)
        return PictureChange::notSupported(cannotRun());
    bool taken = true;
    for (qsizetype workspace = 0; workspace < names->size(); ++workspace) {
        taken = write(names->at(workspace), picture.workspacePaths.value(workspace, picture.path),
                      false) &&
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
