#pragma once

#include "model/MonitorRecords.h"
#include "monitors/Sources.h"

#include <QString>

namespace tesk {

// What lies on the desktop, by kind, and how much room the screenshots take.
class DesktopMonitor final : public DesktopSource {
public:
    // `folder` empty: there is no desktop folder and the summary stays unavailable.
    explicit DesktopMonitor(QString folder);

    // The user's desktop folder: XDG_DESKTOP_DIR of
    // `configHome`/user-dirs.dirs, else `home`/Desktop.
    static QString userDesktopFolder(const QString& configHome, const QString& home);
    // The same from $XDG_CONFIG_HOME and $HOME.
    static QString userDesktopFolder();

    // Lists the folder again. A folder that is gone makes the summary
    // unavailable; any other failure to list keeps the previous summary.
    DesktopSummary sample() override;
    const DesktopSummary& summary() const override { return summary_; }
    const QString& folder() const { return folder_; }

    // The kind of a file (not a folder) by its name.
    static DesktopCategory classify(const QString& fileName);

private:
    QString folder_;
    DesktopSummary summary_;
    bool failing_ = false;
};

}  // namespace tesk
