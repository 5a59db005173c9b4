#pragma once

#include "settings/PermissionsManager.h"
#include "settings/SettingsContext.h"

#include <QString>

class QWidget;

namespace tesk {

// The symbol, title and purpose shown for each check.
struct PermissionText {
    QString symbol;
    QString title;
    QString detail;
};
PermissionText permissionText(PermissionKind kind);

// The words shown for a check's state ("On", "Off", "Locked", ...).
QString permissionStateText(PermissionKind kind, PermissionState state);

// The Permissions pane: one card per access check with its state, the reason
// and what can be done about it, then the desktop's privacy settings and
// "Refresh". The window refreshes the checks each time it is shown.
QWidget* makePermissionsPane(SettingsContext& context);

}  // namespace tesk
