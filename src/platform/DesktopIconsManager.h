#pragma once

#include "platform/ToolRunner.h"

#include <QString>
#include <QStringList>

namespace tesk {

// The desktops whose icons can be hidden, told by $XDG_CURRENT_DESKTOP.
enum class IconDesktop { none, gnome, xfce, mate, cinnamon };
IconDesktop iconDesktopFrom(const QString& xdgCurrentDesktop);

struct IconsChange {
    enum class Outcome { done, notSupported, failed };
    Outcome outcome = Outcome::failed;
    QString message;  // for the user when not done

    bool done() const { return outcome == Outcome::done; }
};

// Hides or shows the files drawn on the desktop by the desktop in use:
// GNOME's desktop-icons extension (switched off and on as a whole: its own
// keys only hide the special icons), Xfce's xfdesktop, MATE's Caja and
// Cinnamon's Nemo. Each keeps the setting itself, so it outlasts Tesk.
class DesktopIconsManager {
public:
    DesktopIconsManager(ToolRunner& runner, IconDesktop desktop);

    // Whether this desktop draws icons that can be hidden here.
    bool isSupported();
    // Whether icons show now; true where they cannot be told or hidden.
    bool systemIconsVisible();
    // Hides (true) or shows (false) the icons, checks, and tries once more
    // when the check disagrees. Reports what really happened.
    IconsChange applyHidden(bool hidden);

    static const QStringList& gnomeIconExtensions();

private:
    bool write(bool hidden);
    bool readVisible(bool& visible);
    QString gnomeExtension();

    ToolRunner& runner_;
    IconDesktop desktop_;
    bool gnomeLookedUp_ = false;
    QString gnomeExtension_;
    QString cinnamonVisibleLayout_ = QStringLiteral("true::false");
};

}  // namespace tesk
