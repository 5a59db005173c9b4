#include "wallpaper/PictureKeeper.h"

#include "platform/DefaultsStore.h"
#include "platform/Log.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tesk {

namespace {

const QString kKeyPrefix = QStringLiteral("vimo.desktopPicture.");
// Desktops with one picture for every output keep it under one name.
const QString kAllOutputs = QStringLiteral("all");

QJsonObject toJson(const SavedPicture& picture) {
    return {{QStringLiteral("path"), picture.path},
            {QStringLiteral("darkPath"), picture.darkPath},
            {QStringLiteral("options"), picture.options},
            {QStringLiteral("workspacePaths"), QJsonArray::fromStringList(picture.workspacePaths)}};
}

SavedPicture fromJson(const QJsonObject& object) {
    SavedPicture picture;
    picture.path = object.value(QStringLiteral("path")).toString();
    picture.darkPath = object.value(QStringLiteral("darkPath")).toString();
    picture.options = object.value(QStringLiteral("options")).toString();
    for (const QJsonValue& path : object.value(QStringLiteral("workspacePaths")).toArray())
        picture.workspacePaths << path.toString();
    return picture;
}

}  // namespace

PictureKeeper::PictureKeeper(DesktopPicture& picture, DefaultsStore& defaults,
                             std::function<bool(const QString&)> isOwnFile)
    : picture_(picture), defaults_(defaults), isOwnFile_(std::move(isOwnFile)) {}

QString PictureKeeper::keyFor(const QString& output) const {
    return kKeyPrefix + (picture_.perOutput() ? output : kAllOutputs);
}

std::optional<SavedPicture> PictureKeeper::kept(const QString& key) const {
    const std::optional<QJsonValue> value = defaults_.dataValue(key);
    if (!value || !value->isObject())
        return std::nullopt;
    return fromJson(value->toObject());
}

void PictureKeeper::keep(const QString& key, const SavedPicture& picture) {
    defaults_.setData(key, toJson(picture));
}

void PictureKeeper::keepWhatIsShown(const QString& output, const QString& key) {
    const std::optional<SavedPicture> shown = picture_.saved(output);
    if (!shown || isOwnFile_(shown->path))
        return;
    const std::optional<SavedPicture> before = kept(key);
    if (before && *before == *shown)
        return;
    if (before)
        logLine(wallpaperLog(),
                QStringLiteral("the desktop picture was changed while Tesk showed its own; "
                               "the new one will be given back"));
    keep(key, *shown);
}

PictureChange PictureKeeper::show(const QString& output, const QString& path) {
    const QString key = keyFor(output);
    keepWhatIsShown(output, key);
    if (!kept(key))
        return PictureChange::failure(
            QStringLiteral("The desktop's own picture could not be read, so Tesk leaves it as "
                           "it is."));
    return picture_.set(output, path);
}

QStringList PictureKeeper::giveBack() {
    QStringList failed;
    for (const QString& key : defaults_.keys()) {
        if (!key.startsWith(kKeyPrefix))
            continue;
        const std::optional<SavedPicture> picture = kept(key);
        const QString output = key.mid(kKeyPrefix.size());
        const PictureChange change =
            picture ? picture_.restore(output, *picture) : PictureChange::success();
        if (change.done()) {
            defaults_.remove(key);
        } else {
            const QString where = output == kAllOutputs ? QStringLiteral("the displays") : output;
            logLine(wallpaperLog(), QStringLiteral("the desktop picture of %1 could not be given "
                                                   "back: %2")
                                        .arg(where, change.message));
            failed << output;
        }
    }
    return failed;
}

bool PictureKeeper::holdsPictures() const {
    for (const QString& key : defaults_.keys())
        if (key.startsWith(kKeyPrefix))
            return true;
    return false;
}

}  // namespace tesk
