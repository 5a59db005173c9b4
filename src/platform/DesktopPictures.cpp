#include "platform/DesktopPictures.h"

#include "platform/GSettingsPicture.h"
#include "platform/PcmanfmPicture.h"
#include "platform/PlasmaPicture.h"
#include "platform/XfcePicture.h"

namespace tesk {

namespace {

PcmanfmPicture::Program pcmanfmProgram(const QString& drawingProgram) {
    return drawingProgram.compare(QLatin1String("pcmanfm-qt"), Qt::CaseInsensitive) == 0
               ? PcmanfmPicture::Program::pcmanfmQt
               : PcmanfmPicture::Program::pcmanfm;
}

}  // namespace

std::unique_ptr<DesktopPicture> makeDesktopPicture(const DisplayModeChoice& choice,
                                                   const PictureSeams& seams) {
    if (choice.mode != DisplayMode::picture || !choice.desktop)
        return nullptr;
    switch (*choice.desktop) {
        case PictureDesktop::xfce:
            return std::make_unique<XfcePicture>(seams.sessionBus, seams.outputOrder);
        case PictureDesktop::gnome:
            return std::make_unique<GSettingsPicture>(seams.runner, GSettingsPictureKeys::gnome());
        case PictureDesktop::mate:
            return std::make_unique<GSettingsPicture>(seams.runner, GSettingsPictureKeys::mate());
        case PictureDesktop::cinnamon:
            return std::make_unique<GSettingsPicture>(seams.runner,
                                                      GSettingsPictureKeys::cinnamon());
        case PictureDesktop::lxde:
            return std::make_unique<PcmanfmPicture>(seams.runner, seams.configRoot,
                                                    pcmanfmProgram(choice.drawingProgram));
        case PictureDesktop::plasma:
            return std::make_unique<PlasmaPicture>(seams.sessionBus, seams.outputOrder);
    }
    return nullptr;
}

}  // namespace tesk
