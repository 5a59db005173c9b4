/*
 * Saves the user's desktop picture as a JSON object in the preferences, under the prefix plus the
 * output name, or plus "all" when the desktop has one picture for every output. keepShown() stores
 * what the desktop reports before Tesk replaces it. keptPictures() lists every stored entry and
 * drops unreadable ones. restoreKept() passes each entry to DesktopPicture::restore(), answering
 * in the same order, and settle() pairs those answers with the list by position: it removes what
 * came back and logs what did not.
 */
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

// A missing field, or an array item that is not a string, reads as an empty string.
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

// The key depends on perOutput() at the time of the call: "DP-1" gives "vimo.desktopPicture.DP-1"
// per output, else "vimo.desktopPicture.all".
QString PictureKeeper::keyFor(const QString& output) const {
    return kKeyPrefix + (picture_.perOutput() ? output : kAllOutputs);
}

// A stored value that is not a JSON object counts as nothing kept.
std::optional<SavedPicture> PictureKeeper::kept(const QString& key) const {
    const std::optional<QJsonValue> value = defaults_.dataValue(key);
    if (!value || !value->isObject())
        return std::nullopt;
    return fromJson(value->toObject());
}

void PictureKeeper::keep(const QString& key, const SavedPicture& picture) {
    defaults_.setData(key, toJson(picture));
}

bool PictureKeeper::keepShown(const QString& output, const std::optional<SavedPicture>& shown) {
    const QString key = keyFor(output);
    const std::optional<SavedPicture> before = kept(key);
    // Nothing is written when there is no reading, when the desktop shows one of Tesk's own files,
    // or when the reading equals what is kept. The answer is then just whether something is kept.
    // Before the first change the user's picture is stored; later, while Tesk's file is shown, the
    // kept one stays.
    if (!shown || isOwnFile_(shown->path) || (before && *before == *shown))
        return before.has_value();
    // Reaching here with an entry already kept means the desktop showed a picture that is neither
    // Tesk's nor the kept one, so the new one replaces it.
    if (before)
        logLine(wallpaperLog(),
                QStringLiteral("the desktop picture was changed while Tesk showed its own; "
                               "the new one will be given back"));
    keep(key, *shown);
    return true;
}

std::optional<SavedPicture> PictureKeeper::keptFor(const QString& output) const {
    return kept(keyFor(output));
}

std::vector<PictureKeeper::Kept> PictureKeeper::keptPictures() {
    std::vector<Kept> pictures;
    // The output name is the key minus the prefix, so a spanning desktop's entry comes back as
    // "all".
    for (const QString& key : defaults_.keys()) {
        if (!key.startsWith(kKeyPrefix))
            continue;
        if (const std::optional<SavedPicture> picture = kept(key))
            pictures.push_back({key.mid(kKeyPrefix.size()), *picture});
        else
            defaults_.remove(key);
    }
    return pictures;
}

void PictureKeeper::settle(const QString& keptOutput, const PictureChange& restored) {
    // The entry is removed only when the picture came back. A failed one stays stored, so a later
    // start can try again.
    if (restored.done()) {
        defaults_.remove(kKeyPrefix + keptOutput);
        return;
    }
    const QString where = keptOutput == kAllOutputs ? QStringLiteral("the displays") : keptOutput;
    logLine(wallpaperLog(), QStringLiteral("the desktop picture of %1 could not be given back: %2")
                                .arg(where, restored.message));
}

void PictureKeeper::settle(const std::vector<Kept>& kept,
                           const std::vector<PictureChange>& restored) {
    // Pairs by index. Entries past the shorter list are neither removed nor logged.
    for (std::size_t i = 0; i < kept.size() && i < restored.size(); ++i)
        settle(kept[i].output, restored[i]);
}

std::vector<PictureChange> restoreKept(DesktopPicture& picture,
                                       const std::vector<PictureKeeper::Kept>& kept) {
    std::vector<PictureChange> restored;
    // One answer per kept picture, in the same order, as settle() expects.
    for (const PictureKeeper::Kept& one : kept)
        restored.push_back(picture.restore(one.output, one.picture));
    return restored;
}

}  // namespace tesk
