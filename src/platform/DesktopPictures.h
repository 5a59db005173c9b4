#pragma once

#include "platform/DesktopPicture.h"
#include "platform/DisplayModeChoice.h"
#include "platform/ToolRunner.h"

#include <QDBusConnection>
#include <memory>

namespace tesk {

// What the desktops' pictures are changed through.
struct PictureSeams {
    ToolRunner& runner;
    QString configRoot;  // $XDG_CONFIG_HOME, where pcmanfm keeps its settings
    OutputOrder outputOrder;
    QDBusConnection sessionBus;
};

// The picture of the desktop the choice names; none in window mode.
std::unique_ptr<DesktopPicture> makeDesktopPicture(const DisplayModeChoice& choice,
                                                   const PictureSeams& seams);

}  // namespace tesk
