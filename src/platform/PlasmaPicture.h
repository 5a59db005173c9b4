#pragma once

#include "platform/DesktopPicture.h"

#include <QDBusConnection>

namespace tesk {

// The scripts Plasma runs for Tesk: set the picture of every desktop on
// screen `screen` (-1: on all screens), or print the picture of the first.
QString plasmaSetPictureScript(int screen, const QString& path);
QString plasmaReadPictureScript(int screen);
// `text` as a JavaScript string literal, whatever it holds.
QString javaScriptString(const QString& text);

// KDE Plasma's picture, a picture a screen, changed through plasmashell's
// scripting interface on the session bus.
class PlasmaPicture final : public DesktopPicture {
public:
    // `outputOrder` tells Plasma's screen number of each output.
    PlasmaPicture(QDBusConnection bus, OutputOrder outputOrder);

    bool perOutput() const override { return true; }
    std::optional<QString> current(const QString& output) override;
    PictureChange set(const QString& output, const QString& path) override;

private:
    int screenOf(const QString& output) const;

    QDBusConnection bus_;
    OutputOrder outputOrder_;
};

}  // namespace tesk
