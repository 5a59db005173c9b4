#pragma once

#include "platform/DesktopPicture.h"
#include "platform/ToolRunner.h"

namespace tesk {

// Where a desktop keeps its picture in GSettings.
struct GSettingsPictureKeys {
    QString schema;
    QString pictureKey;
    QString darkPictureKey;  // empty where there is none
    bool holdsUri = true;    // a file:// URI, or else a plain path

    static GSettingsPictureKeys gnome();
    static GSettingsPictureKeys mate();
    static GSettingsPictureKeys cinnamon();
};

// The one picture of GNOME, MATE or Cinnamon, spanning all outputs while
// Tesk's is shown. Changed with gsettings, so the desktop hears of it at once.
class GSettingsPicture final : public DesktopPicture {
public:
    GSettingsPicture(ToolRunner& runner, GSettingsPictureKeys keys);

    bool perOutput() const override { return false; }
    std::optional<QString> current(const QString& output) override;
    PictureChange set(const QString& output, const QString& path) override;
    std::optional<SavedPicture> saved(const QString& output) override;
    PictureChange restore(const QString& output, const SavedPicture& picture) override;

private:
    std::optional<QString> read(const QString& key);
    std::optional<QString> readPicture(const QString& key);
    bool write(const QString& key, const QString& value);
    bool writePicture(const QString& key, const QString& path);
    PictureChange apply(const SavedPicture& picture);

    ToolRunner& runner_;
    GSettingsPictureKeys keys_;
};

}  // namespace tesk
