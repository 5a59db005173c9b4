#include "wallpaper/WallpaperFonts.h"

#include "platform/Log.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>
#include <mutex>

namespace tesk {

namespace {

const QString roundedFamily = QStringLiteral("Nunito");
const QString serifFamily = QStringLiteral("Source Serif 4");

QFont::Weight qtWeight(FontWeight weight) {
    switch (weight) {
        case FontWeight::thin:
            return QFont::ExtraLight;
        case FontWeight::light:
            return QFont::Light;
        case FontWeight::regular:
            return QFont::Normal;
        case FontWeight::medium:
            return QFont::Medium;
        case FontWeight::semibold:
            return QFont::DemiBold;
    }
    return QFont::Normal;
}

QFont makeFont(const QString& family, int size, FontWeight weight) {
    loadWallpaperFonts();
    QFont font(family);
    font.setFamilies({family, QStringLiteral("DejaVu Sans")});
    font.setPixelSize(std::max(size, 1));
    font.setWeight(qtWeight(weight));
    // Unhinted outlines keep advances proportional to the size, so a layout
    // measured in points matches the glyphs drawn at any device pixel ratio.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setKerning(true);
    return font;
}

}  // namespace

void loadWallpaperFonts() {
    // Qt's font database is process-wide; registering the files twice would
    // only add duplicate entries.
    static std::once_flag once;
    std::call_once(once, [] {
        const QStringList files = {
            QStringLiteral(":/tesk/fonts/Nunito-ExtraLight.ttf"),
            QStringLiteral(":/tesk/fonts/Nunito-Light.ttf"),
            QStringLiteral(":/tesk/fonts/Nunito-Regular.ttf"),
            QStringLiteral(":/tesk/fonts/Nunito-Medium.ttf"),
            QStringLiteral(":/tesk/fonts/Nunito-SemiBold.ttf"),
            QStringLiteral(":/tesk/fonts/SourceSerif4-LightItalic.ttf"),
        };
        for (const QString& file : files) {
            if (QFontDatabase::addApplicationFont(file) < 0)
                logLine(wallpaperLog(), QStringLiteral("Could not load the font %1").arg(file));
        }
    });
}

QFont roundedFont(int size, FontWeight weight) {
    return makeFont(roundedFamily, size, weight);
}

QFont serifItalicFont(int size, FontWeight weight) {
    QFont font = makeFont(serifFamily, size, weight);
    font.setItalic(true);
    return font;
}

namespace {

// Drawn from other fonts: true when even they miss a letter of `text`, so
// the regular weight (which has fallbacks here) must draw it.
bool lacksGlyphs(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        if (std::find(glyphs.begin(), glyphs.end(), 0u) != glyphs.end())
            return true;
    }
    return false;
}

}  // namespace

QFont fontForText(const QFont& font, const QString& text) {
    if (font.weight() >= QFont::Normal)
        return font;
    // One glyph table per face; the faces are few and never change.
    static QHash<QString, QRawFont> faces;
    const QString key = font.families().value(0) + QString::number(font.weight()) +
                        (font.italic() ? QStringLiteral("i") : QString());
    auto face = faces.find(key);
    if (face == faces.end())
        face = faces.insert(key, QRawFont::fromFont(font));
    const QList<uint> characters = text.toUcs4();
    const bool covered = std::all_of(characters.begin(), characters.end(), [&](uint c) {
        return c <= u' ' || face->supportsCharacter(c);
    });
    if (covered)
        return font;
    // The same few texts come back on every redraw (an arrow in a rate, a
    // name in another script); their answer is remembered rather than shaped
    // again each time.
    static QHash<QString, bool> needsRegular;
    const QString answerKey = key + QLatin1Char('\n') + text.left(600);
    auto known = needsRegular.constFind(answerKey);
    if (known == needsRegular.constEnd()) {
        if (needsRegular.size() >= 512)
            needsRegular.clear();
        known = needsRegular.insert(answerKey, lacksGlyphs(text.left(600), font));
    }
    if (!*known)
        return font;
    QFont regular = font;
    regular.setWeight(QFont::Normal);
    return regular;
}

}  // namespace tesk
