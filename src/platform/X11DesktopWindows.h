#pragma once

#include <QStringList>

namespace tesk {

class X11Connection;

// The WM_CLASS class of each window of type _NET_WM_WINDOW_TYPE_DESKTOP, once
// each: the programs that draw the desktop and its icons (xfdesktop, caja,
// pcmanfm...). Looks at the windows the window manager lists, and without
// such a list at the children of the root window. None without a display.
QStringList desktopWindowClasses(X11Connection& connection);

}  // namespace tesk
