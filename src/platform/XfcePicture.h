#pragma once

#include "platform/DesktopPicture.h"
#include "platform/ToolRunner.h"

namespace tesk {

// Xfce's picture, kept by xfdesktop in the xfconf channel xfce4-desktop: a
// property a workspace of each monitor,
// /backdrop/screen0/monitor<output>/workspace<n>/last-image, or with older
// versions monitor<number> instead of the output's name. Set on every
// workspace, since Tesk's picture belongs to all of them.
class XfcePicture final : public DesktopPicture {
public:
    // `outputOrder` numbers the outputs for the older names.
    XfcePicture(ToolRunner& runner, OutputOrder outputOrder = {});

    bool perOutput() const override { return true; }
    std::optional<QString> current(const QString& output) override;
    PictureChange set(const QString& output, const QString& path) override;
    // Each workspace gets its own picture back; one that had none loses
    // Tesk's.
    std::optional<SavedPicture> saved(const QString& output) override;
    PictureChange restore(const QString& output, const SavedPicture& picture) override;

private:
    // The picture properties of the output's workspaces, in their order;
    // nothing when xfconf cannot be asked.
    std::optional<QStringList> propertiesOf(const QString& output);
    std::optional<QString> read(const QString& property);
    // An empty path removes the property.
    bool write(const QString& property, const QString& path, bool create);
    static PictureChange outcome(bool taken, const QString& output);

    ToolRunner& runner_;
    OutputOrder outputOrder_;
};

}  // namespace tesk
