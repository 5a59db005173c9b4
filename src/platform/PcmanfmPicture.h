#pragma once

#include "platform/DesktopPicture.h"
#include "platform/ToolRunner.h"

namespace tesk {

// The picture of LXDE's pcmanfm or LXQt's pcmanfm-qt, which both draw the
// desktop: set through the running program's own options, read from the
// file it keeps its desktop settings in, of the desktop's profile or else
// of the default one.
class PcmanfmPicture final : public DesktopPicture {
public:
    enum class Program { pcmanfm, pcmanfmQt };
    // `configRoot` is the user's configuration folder ($XDG_CONFIG_HOME).
    PcmanfmPicture(ToolRunner& runner, QString configRoot, Program program = Program::pcmanfm);

    bool perOutput() const override { return false; }
    std::optional<QString> current(const QString& output) override;
    PictureChange set(const QString& output, const QString& path) override;

private:
    // The first of `files` (under the configuration folder) that exists.
    QString firstExisting(const QStringList& files) const;
    std::optional<QString> readPcmanfm() const;
    std::optional<QString> readPcmanfmQt() const;

    ToolRunner& runner_;
    QString configRoot_;
    Program program_;
};

}  // namespace tesk
