#include "platform/DesktopPicture.h"

namespace tesk {

std::optional<PictureDesktop> pictureDesktopFrom(const QString& xdgCurrentDesktop) {
    static const struct {
        const char* name;
        PictureDesktop desktop;
    } kNames[] = {
        {"XFCE", PictureDesktop::xfce},           {"GNOME", PictureDesktop::gnome},
        {"GNOME-CLASSIC", PictureDesktop::gnome}, {"MATE", PictureDesktop::mate},
        {"X-CINNAMON", PictureDesktop::cinnamon}, {"CINNAMON", PictureDesktop::cinnamon},
        {"LXDE", PictureDesktop::lxde},           {"LXQT", PictureDesktop::lxde},
        {"KDE", PictureDesktop::plasma},
    };
    for (const QString& part : xdgCurrentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString upper = part.trimmed().toUpper();
        for (const auto& known : kNames) {
            if (upper == QLatin1String(known.name))
                return known.desktop;
        }
    }
    return std::nullopt;
}

std::optional<SavedPicture> DesktopPicture::saved(const QString& output) {
    const std::optional<QString> path = current(output);
    if (!path)
        return std::nullopt;
    return SavedPicture{*path, {}, {}, {}};
}

PictureChange DesktopPicture::restore(const QString& output, const SavedPicture& picture) {
    return set(output, picture.path);
}

}  // namespace tesk
