#pragma once

// The wallpaper's type: a rounded family (Nunito) from thin to semibold, and a
// light serif italic (Source Serif 4) for the quote. Both ship inside the
// program, so the wallpaper looks the same whatever fonts the system has.

#include <QFont>

namespace tesk {

enum class FontWeight { thin, light, regular, medium, semibold };

// Registers the bundled fonts with Qt's font database; the first call does the
// work, later calls return at once. Needs a QGuiApplication.
void loadWallpaperFonts();

// Sizes are in points, which are the wallpaper's logical pixels.
QFont roundedFont(int size, FontWeight weight);
QFont serifItalicFont(int size, FontWeight weight = FontWeight::light);

// `font` made able to draw every character of `text`. Letters the bundled
// fonts lack are drawn from a system font; Qt finds one for the regular
// weight, but for lighter weights may settle on a light face that lacks them
// too. Then the text is set in the regular weight.
QFont fontForText(const QFont& font, const QString& text);

}  // namespace tesk
