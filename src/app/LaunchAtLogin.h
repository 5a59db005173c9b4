#pragma once

#include <QString>

namespace tesk {

// Starting Tesk at login through an XDG autostart entry.
class LaunchAtLogin {
public:
    LaunchAtLogin(QString autostartFile, QString executable);

    // An entry exists and is not hidden or switched off.
    bool isEnabled() const;
    // Writes or removes the entry; true when the wanted state holds afterwards.
    // A failure logs "LaunchAtLogin: failed to enable: <reason>" (or disable).
    bool setEnabled(bool enable);

    // The text of the entry for `executable`, quoted as desktop entries want.
    static QByteArray desktopEntry(const QString& executable);

private:
    QString file_;
    QString executable_;
};

}  // namespace tesk
