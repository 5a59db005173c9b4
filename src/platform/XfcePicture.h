#pragma once

#include "platform/DesktopPicture.h"

#include <QDBusConnection>
#include <QVariantMap>

namespace tesk {

// Xfce's picture, kept by xfdesktop in the xfconf channel xfce4-desktop: a
// property a workspace of each monitor,
// /backdrop/screen0/monitor<output>/workspace<n>/last-image, or with older
// versions monitor<number> instead of the output's name. Set on every
// workspace, since Tesk's picture belongs to all of them. Spoken to over
// the session bus (org.xfce.Xfconf), as xfdesktop itself does: a picture
// set each minute costs a few messages, not a process per property.
class XfcePicture final : public DesktopPicture {
public:
    // `outputOrder` numbers the outputs for the older names.
    explicit XfcePicture(QDBusConnection bus, OutputOrder outputOrder = {});

    bool perOutput() const override { return true; }
    std::optional<QString> current(const QString& output) override;
    PictureChange set(const QString& output, const QString& path) override;
    // Each workspace gets its own picture back; one that had none loses
    // Tesk's.
    std::optional<SavedPicture> saved(const QString& output) override;
    PictureChange restore(const QString& output, const SavedPicture& picture) override;

private:
    struct Workspaces {
        QStringList properties;  // in the workspaces' order
        QStringList paths;
    };
    // The picture properties of the output's workspaces with their values;
    // nothing when xfconf cannot be asked.
    std::optional<Workspaces> workspacesOf(const QString& output);
    std::optional<QVariantMap> backdropProperties();
    // An empty path removes the property.
    bool write(const QString& property, const QString& path);
    static PictureChange outcome(bool taken, const QString& output);

    QDBusConnection bus_;
    OutputOrder outputOrder_;
};

}  // namespace tesk
