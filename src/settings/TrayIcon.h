#pragma once

#include <QIcon>
#include <QImage>

class QPalette;

namespace tesk {

// The tray's symbol, a ring of dots around a small circle, drawn in one
// colour like the panel's other symbols: light on a dark panel, dark on a
// light one. Strokes and dots sit on whole pixels at every size it is drawn
// at (16, 22, 24, 32 and 48 pixels, and twice those).
QImage drawTrayImage(int side, bool darkPanel);

// The installed icon "tesk" of the icon theme when there is one (a panel
// that themes its icons can then restyle it), else the drawn symbol.
QIcon trayIcon(bool darkPanel);

// Whether `palette` is a dark one (its window darker than its text); panels
// follow the desktop's scheme as the palette does.
bool isDarkPalette(const QPalette& palette);

}  // namespace tesk
