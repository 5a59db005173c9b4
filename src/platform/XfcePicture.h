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

private:
    std::optional<QStringList> listProperties();
    bool write(const QString& property, const QString& path, bool create);
    QStringList imagePropertiesOf(const QStringList& properties, const QString& output) const;

    ToolRunner& runner_;
    OutputOrder outputOrder_;
};

}  // namespace tesk
