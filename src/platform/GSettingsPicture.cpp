#include "platform/GSettingsPicture.h"

#include "platform/GVariantText.h"

#include <QUrl>

namespace tesk {

namespace {

const QString kGsettings = QStringLiteral("gsettings");
const QString kOptionsKey = QStringLiteral("picture-options");
const QString kSpanned = QStringLiteral("spanned");

}  // namespace

GSettingsPictureKeys GSettingsPictureKeys::gnome() {
    return {QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri"),
            QStringLiteral("picture-uri-dark"), true};
}

GSettingsPictureKeys GSettingsPictureKeys::mate() {
    return {QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"), {}, false};
}

GSettingsPictureKeys GSettingsPictureKeys::cinnamon() {
    return {
        QStringLiteral("org.cinnamon.desktop.background"), QStringLiteral("picture-uri"), {}, true};
}

GSettingsPicture::GSettingsPicture(ToolRunner& runner, GSettingsPictureKeys keys)
    : runner_(runner), keys_(std::move(keys)) {}

std::optional<QString> GSettingsPicture::read(const QString& key) {
    const ToolRun got = runner_.run(kGsettings, {QStringLiteral("get"), keys_.schema, key});
    if (!got.succeeded())
        return std::nullopt;
    return gvariantStringValue(trimmedOutput(got));
}

bool GSettingsPicture::write(const QString& key, const QString& value) {
    return runner_
        .run(kGsettings, {QStringLiteral("set"), keys_.schema, key, gvariantStringLiteral(value)})
        .succeeded();
}

std::optional<QString> GSettingsPicture::readPicture(const QString& key) {
    const std::optional<QString> value = read(key);
    if (!value || !keys_.holdsUri || value->isEmpty())
        return value;
    const QUrl uri(*value);
    if (!uri.isLocalFile())
        return std::nullopt;
    return uri.toLocalFile();
}

bool GSettingsPicture::writePicture(const QString& key, const QString& path) {
    if (!keys_.holdsUri || path.isEmpty())
        return write(key, path);
    return write(key, QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
}

std::optional<QString> GSettingsPicture::current(const QString&) {
    return readPicture(keys_.pictureKey);
}

std::optional<SavedPicture> GSettingsPicture::saved(const QString&) {
    const std::optional<QString> path = readPicture(keys_.pictureKey);
    if (!path)
        return std::nullopt;
    SavedPicture picture{*path, {}, read(kOptionsKey).value_or(QString()), {}};
    if (!keys_.darkPictureKey.isEmpty())
        picture.darkPath = readPicture(keys_.darkPictureKey).value_or(QString());
    return picture;
}

PictureChange GSettingsPicture::set(const QString&, const QString& path) {
    return apply({path, path, kSpanned, {}});
}

PictureChange GSettingsPicture::restore(const QString&, const SavedPicture& picture) {
    return apply(picture);
}

PictureChange GSettingsPicture::apply(const SavedPicture& picture) {
    if (!runner_.run(kGsettings, {QStringLiteral("--version")}).succeeded()) {
        return PictureChange::notSupported(
            QStringLiteral("Tesk could not run gsettings, through which this desktop changes "
                           "its picture. Is it installed?"));
    }
    bool taken = writePicture(keys_.pictureKey, picture.path);
    // Older GNOME has no picture for the dark style; the key is left alone there.
    if (!keys_.darkPictureKey.isEmpty() && read(keys_.darkPictureKey))
        taken = writePicture(keys_.darkPictureKey, picture.darkPath) && taken;
    if (!picture.options.isEmpty())
        taken = write(kOptionsKey, picture.options) && taken;
    if (!taken) {
        return PictureChange::failure(
            QStringLiteral("The desktop did not take the new picture (%1).").arg(keys_.schema));
    }
    return PictureChange::success();
}

}  // namespace tesk
