/*
 * Renders the fixture's full day, and many broken inputs, through WallpaperScene and
 * renderWallpaper and checks the results pixel by pixel. Every widget's ink must stay inside its
 * frame and declared overflow, widgets must never overlap, and text must stay sharp at scale 2 and
 * shrink as a whole below scale 1. The scene is driven in two steps: update(sources, size,
 * optional changed fields) returns the region to repaint, then paint draws that region. Tests
 * check that this region covers exactly what changed and that partial repaints and kept drawing
 * caches produce the same pixels as a fresh renderWallpaper. Image comparison, ink bounds and
 * artifact saving come from RenderChecks.
 */
#include "RenderChecks.h"
#include "WallpaperFixture.h"

#include "support/TempDir.h"
#include "wallpaper/AmbientBackground.h"
#include "wallpaper/ImageCache.h"
#include "wallpaper/TextView.h"
#include "wallpaper/WallpaperFonts.h"
#include "wallpaper/WallpaperRenderer.h"
#include "wallpaper/WidgetViews.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QImageReader>
#include <QPainter>
#include <QTextLayout>
#include <cmath>
#include <functional>
#include <limits>

namespace tesk {
namespace {

using test::devicePixels;
using test::differingPixels;
using test::expectNoOverlap;
using test::identities;
using test::inkBounds;
using test::localTime;
using test::placedNamed;
using test::saveArtifact;
using test::WallpaperFixture;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Paints the same palette's background with no widgets as a reference. Pixels in a frame that
// differ from it count as the widget's ink, and there must be more than 1% of the frame's area, so
// a 300×100 frame needs over 300.
TEST(WallpaperRender, EveryWidgetDrawsInsideItsFrame) {
    WallpaperFixture f;
    const QImage image = renderWallpaper(f.sources(), QSize(1920, 1080), 1);
    ASSERT_EQ(image.size(), QSize(1920, 1080));

    WallpaperScene scene;
    scene.update(f.sources(), QSizeF(1920, 1080));
    QImage background(image.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&background);
        paintAmbientBackground(painter, QSizeF(1920, 1080), scene.palette());
    }
    // All local widgets are on, all in view, and each leaves ink in its frame.
    EXPECT_EQ(identities(scene).size(), 18u);
    for (const PlacedWidget& p : scene.placedWidgets()) {
        EXPECT_TRUE(QRectF(0, 0, 1920, 1080).contains(p.frame)) << p.identity.toStdString();
        const int area = static_cast<int>(p.frame.width() * p.frame.height());
        EXPECT_GT(differingPixels(image, background, p.frame.toAlignedRect()), area / 100)
            << p.identity.toStdString();
    }
    expectNoOverlap(scene.placedWidgets(), "full day");
    // Outside the widgets only the background shows.
    QRegion outside(image.rect());
    for (const PlacedWidget& p : scene.placedWidgets())
        outside -= p.paintBounds.toAlignedRect();
    for (const QRect& rect : outside)
        EXPECT_EQ(differingPixels(image, background, rect), 0);
}

// Each widget alone on a clear image: no ink outside its frame and the room
// it declares for shadows, so repainting only that area redraws all of it.
void expectInkWithinBounds(WallpaperFixture& f, const std::string& label) {
    // Builds a WidgetContext directly from the fixture instead of going through a scene, so each
    // widget kind is tested alone at scales 1 and 2.
    IconLibrary icons;
    const Palette palette = Palette::resolve(f.prefs, f.state);
    const WidgetContext context{f.state,  f.prefs,   palette, icons, framing::numberStyle(f.prefs),
                                3600 * 4, f.describe};
    for (const WidgetKind kind : renderOrder()) {
        for (const qreal scale : {1.0, 2.0}) {
            ViewPtr view = localWidget(kind, context);
            // Kinds that localWidget does not build for this context return null and are skipped.
            if (!view)
                continue;
            const QSizeF size = view->measure(std::nullopt);
            // Placing at (60, 60), with a 60-point margin past the right and bottom edges, leaves
            // room on every side to catch ink that escapes.
            view->place(QRectF(QPointF(60, 60), size));
            // The allowed area is the frame grown by the overflow margins the view declares for
            // shadows.
            const QRectF allowed = view->frame().marginsAdded(view->overflow());
            const QSize canvas(static_cast<int>(allowed.right() + 60),
                               static_cast<int>(allowed.bottom() + 60));
            QImage image(canvas * scale, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            image.fill(Qt::transparent);
            {
                QPainter painter(&image);
                painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
                // Views paint in their own coordinates, starting at their frame's top left.
                painter.translate(view->frame().topLeft());
                view->paint(painter);
            }
            const QRect ink = inkBounds(image);
            const std::string what =
                label + " " + rawValue(kind).toStdString() + " @" + std::to_string(scale);
            ASSERT_FALSE(ink.isEmpty()) << what << ": nothing drawn";
            // The allowed area is converted to device pixels and widened by one pixel to absorb
            // antialiasing at fractional edges.
            EXPECT_TRUE(devicePixels(allowed, scale).adjusted(-1, -1, 1, 1).contains(ink))
                << what << ": ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x"
                << ink.height() << " outside " << allowed.x() << "," << allowed.y() << " "
                << allowed.width() << "x" << allowed.height();
            // The width a widget asks for must also respect the shared maximum.
            EXPECT_LE(size.width(), widgetMaxWidth) << what;
        }
    }
}

TEST(WallpaperRender, WidgetInkStaysWithinFrames) {
    WallpaperFixture f;
    expectInkWithinBounds(f, "full day");
    // Long texts are cut, not drawn past the frame.
    f.state.setCurrentAppName(QString(500, u'W'));
    f.state.setRankedApps({{"x", QString(500, u'g'), 4000, std::nullopt}});
    f.state.setQuote(QuoteInfo{QString(5000, u'q').replace(7, 1, u' '), QString(300, u'j')});
    f.state.setIss(ISSInfo{QString(800, u'y'), std::nullopt, 420});
    expectInkWithinBounds(f, "long texts");
}

TEST(WallpaperRender, LongOneLineTextsEndInAnEllipsis) {
    // Loads the bundled fonts so measuring uses the rounded family rather than a fallback.
    loadWallpaperFonts();
    TextView line(QString(500, u'a'), TextStyle{roundedFont(17, FontWeight::light), Qt::white});
    const QSizeF size = line.measure(std::nullopt);
    // A 500-letter line is measured to at most 520 points wide and drawn as a single line ending
    // in an ellipsis (U+2026).
    EXPECT_LE(size.width(), 520);
    line.place(QRectF(QPointF(0, 0), size));
    ASSERT_EQ(line.drawnLines().size(), 1);
    EXPECT_TRUE(line.drawnLines()[0].endsWith(QChar(0x2026)));
    // The 0.01 tolerance allows for floating-point differences between measuring and drawing.
    EXPECT_LE(
        QFontMetricsF(roundedFont(17, FontWeight::light)).horizontalAdvance(line.drawnLines()[0]),
        size.width() + 0.01);

    // The text has only one space and one newline, so most of it has to be broken within words.
    // With these wrapping options, the view must still stop at exactly 8 lines and end the last
    // one in an ellipsis.
    TextView wrapped(QString(3000, u'b').replace(100, 1, u' ').replace(900, 1, u'\n'),
                     TextStyle{serifItalicFont(17), Qt::white},
                     TextView::Options::wrapping(8, 520));
    const QSizeF wrappedSize = wrapped.measure(std::nullopt);
    wrapped.place(QRectF(QPointF(0, 0), wrappedSize));
    EXPECT_EQ(wrapped.drawnLines().size(), 8);
    EXPECT_TRUE(wrapped.drawnLines().back().endsWith(QChar(0x2026)));
}

TEST(WallpaperRender, EverySymbolDrawsABundledIcon) {
    IconLibrary icons;
    // Every entry in the icon table must point to an existing file and render as a 30×30 image
    // whose ink is more than 16 pixels in one direction and more than 4 in the other.
    for (const auto& [symbol, file] : iconTable()) {
        EXPECT_TRUE(QFile::exists(file)) << symbol.toStdString();
        const QImage image = icons.image(symbol, 30, IconWeight::light, Qt::white);
        EXPECT_EQ(image.size(), QSize(30, 30));
        const QRect ink = inkBounds(image, 40);
        EXPECT_GT(std::max(ink.width(), ink.height()), 16) << symbol.toStdString();
        EXPECT_GT(std::min(ink.width(), ink.height()), 4) << symbol.toStdString();
    }
    // An unknown symbol has no file, yet image() still draws something for it instead of leaving a
    // blank.
    EXPECT_FALSE(iconFile(u"no.such.symbol").has_value());
    EXPECT_FALSE(
        inkBounds(icons.image("no.such.symbol", 30, IconWeight::light, Qt::white), 40).isEmpty());
    // The colour is the one asked for.
    const QImage red = icons.image("wifi", 30, IconWeight::regular, QColor(255, 0, 0));
    const QRect ink = inkBounds(red, 200);
    ASSERT_FALSE(ink.isEmpty());
    // The pixel at the top centre of the red icon's ink must have no green, which shows the
    // requested colour is applied rather than a fixed tint.
    const QRgb pixel = red.pixel(ink.center().x(), ink.top());
    EXPECT_EQ(qGreen(pixel), 0);
}

TEST(WallpaperRender, LettersTheBundledFontsLackComeFromASystemFont) {
    loadWallpaperFonts();
    for (const FontWeight weight : {FontWeight::thin, FontWeight::light, FontWeight::regular}) {
        // Hebrew letters, and Cyrillic mixed with Latin, must find glyphs at every weight; glyph
        // index 0 is the font's missing-glyph shape.
        for (const QString& text :
             {QStringLiteral("\u05D0\u05D1\u05D2"), QStringLiteral("\u0416x")}) {
            const QFont font = fontForText(roundedFont(17, weight), text);
            QTextLayout layout(text, font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            for (const QGlyphRun& run : layout.glyphRuns()) {
                for (const quint32 glyph : run.glyphIndexes())
                    EXPECT_NE(glyph, 0u) << text.toStdString() << " weight " << int(weight);
            }
        }
    }
    // Text the rounded family covers keeps its weight.
    EXPECT_EQ(fontForText(roundedFont(17, FontWeight::light), "Editor").weight(), QFont::Light);
}

// Large glyphs on a clear canvas come from kept pictures of each glyph:
// exactly the pixels filling their outlines in place makes, wherever the
// text stands, and drawn in place where two glyphs would share pixels.
TEST(WallpaperRender, LargeGlyphsFromKeptPicturesMatchGlyphsFilledInPlace) {
    // The first cases vary the fractional position and the scale (1, 1.5 and 2), so cached glyph
    // pictures must line up to subpixel offsets.
    struct Case {
        QString text;
        QPointF at;
        qreal scale;
    };
    const Case cases[] = {
        {QStringLiteral("10:15"), {48.3, 20.7}, 1},
        {QStringLiteral("23:59"), {48.3, 20.7}, 2},
        {QStringLiteral("7:08"), {10.45, 3.1}, 1.5},
        {QStringLiteral("ffiWAV"), {3.2, 1.9}, 2},  // letters that kern and touch
    };
    for (const Case& c : cases) {
        TextView text(c.text, TextStyle{roundedFont(84, FontWeight::thin), Qt::white});
        text.place(QRectF(c.at, text.measure(std::nullopt)));
        // Renders at the case's scale and offset into a new transparent image; paintGlyphs is told
        // whether the canvas is known to be clear.
        const auto draw = [&](TextView::Canvas canvas) {
            QImage image(QSize(600, 160) * c.scale, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            painter.scale(c.scale, c.scale);
            painter.translate(c.at);
            text.paintGlyphs(painter, canvas);
            return image;
        };
        const QImage inPlace = draw(TextView::Canvas::any);
        // Round 0 may draw and keep the glyph pictures and round 1 reuses them. Both must be
        // byte-for-byte equal to the in-place image.
        for (int round = 0; round < 2; ++round)  // drawn, then kept
            EXPECT_TRUE(draw(TextView::Canvas::clear) == inPlace) << c.text.toStdString();
        EXPECT_FALSE(inkBounds(inPlace).isEmpty());
    }
}

TEST(WallpaperRender, HiDpiImagesDrawTextAtFullResolution) {
    WallpaperFixture f;
    const QImage one = renderWallpaper(f.sources(), QSize(1280, 800), 1);
    const QImage two = renderWallpaper(f.sources(), QSize(1280, 800), 2);
    ASSERT_EQ(two.size(), QSize(2560, 1600));
    EXPECT_EQ(two.devicePixelRatio(), 2);
    QImage canvas(two.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(2);
    // A painter on a canvas with device pixel ratio 2 must report scale 2, the scale icons and
    // shadows are rasterised at.
    EXPECT_EQ(deviceScale(QPainter(&canvas)), 2);  // icons and shadows are drawn at this scale

    WallpaperScene scene;
    scene.update(f.sources(), QSizeF(1280, 800));
    const QRect clock = placedNamed(scene, "clock").frame.toAlignedRect();
    // Text drawn at one pixel per point and scaled up would repeat each pixel
    // (or blur it): count 2×2 blocks with inner detail, and the sharpest step.
    int detailed = 0, inked = 0, sharpestTwo = 0, sharpestOne = 0;
    // Moves the clock's frame into device pixels and scans it in 2×2 blocks. A block counts as
    // inked if its brightest grey is over 120, and as detailed if its grey spread is over 40. Text
    // drawn at 1x and then upscaled would give near-uniform blocks.
    const QRect clockTwo = devicePixels(clock, 2);
    for (int y = clockTwo.top(); y + 1 <= clockTwo.bottom(); y += 2) {
        for (int x = clockTwo.left(); x + 1 <= clockTwo.right(); x += 2) {
            const int a = qGray(two.pixel(x, y)), b = qGray(two.pixel(x + 1, y)),
                      c = qGray(two.pixel(x, y + 1)), d = qGray(two.pixel(x + 1, y + 1));
            const int spread = std::max({a, b, c, d}) - std::min({a, b, c, d});
            if (std::max({a, b, c, d}) > 120)
                ++inked;
            if (spread > 40)
                ++detailed;
            sharpestTwo = std::max(sharpestTwo, std::abs(a - b));
        }
    }
    for (int y = clock.top(); y <= clock.bottom(); ++y) {
        for (int x = clock.left(); x < clock.right(); ++x)
            sharpestOne = std::max(sharpestOne,
                                   std::abs(qGray(one.pixel(x, y)) - qGray(one.pixel(x + 1, y))));
    }
    // At least a quarter of the inked blocks must show inner detail. The sharpest step between
    // neighbours at 2x must be at least 80% of the sharpest at 1x, so 200 at 1x requires 160.
    ASSERT_GT(inked, 100);
    EXPECT_GT(detailed, inked / 4);
    EXPECT_GE(sharpestTwo, sharpestOne * 8 / 10);
}

TEST(WallpaperRender, ScalesBelowOneDrawTheWholeWallpaperSmaller) {
    WallpaperFixture f;
    const QImage one = renderWallpaper(f.sources(), QSize(1280, 800), 1);
    const QImage half = renderWallpaper(f.sources(), QSize(1280, 800), 0.5);
    // Scale 0.5 yields a 640×400 image with device pixel ratio 0.5, drawing the whole 1280×800
    // layout at half size.
    ASSERT_EQ(half.size(), QSize(640, 400));
    EXPECT_EQ(half.devicePixelRatio(), 0.5);
    // The same picture, not its top-left quarter: close to the full one scaled down.
    const QImage reference =
        one.scaled(half.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    qint64 difference = 0;
    for (int y = 0; y < half.height(); ++y)
        for (int x = 0; x < half.width(); ++x)
            difference += std::abs(qGray(half.pixel(x, y)) - qGray(reference.pixel(x, y)));
    // Integer division makes this require a mean absolute grey difference below 3 per pixel,
    // compared with a smooth downscale of the 1x render.
    EXPECT_LT(difference / (half.width() * half.height()), 3) << "mean grey difference";
}

// A named change applied to a fresh fixture to push the renderer into edge cases.
struct BadInput {
    const char* name;
    std::function<void(WallpaperFixture&)> apply;
};

const BadInput badInputs[] = {
    {"nothing known yet",
     [](WallpaperFixture& f) {
         // Clears every optional source, so each widget has to draw its empty state.
         f.state.setRankedApps({});
         f.state.setCurrentAppName(std::nullopt);
         f.state.setWeather(std::nullopt);
         f.state.setSolar({});
         f.state.setQuote(std::nullopt);
         f.state.setIss(std::nullopt);
         f.state.setOnThisDay(std::nullopt);
         f.state.setAirQuality(std::nullopt);
         f.state.setDeviceBatteries({});
         f.state.setDesktop({});
         f.state.setReminders({});
         f.prefs.setCountdowns({});
     }},
    {"very long texts",
     [](WallpaperFixture& f) {
         const QString name = QString(500, u'M');
         f.state.setCurrentAppName(name);
         // Two apps with the same 500-character name, so names are not unique.
         f.state.setRankedApps({{"a", name, 7200, std::nullopt}, {"b", name, 3600, std::nullopt}});
         QString quote;
         for (int i = 0; i < 1000; ++i)
             quote += QStringLiteral("word ");
         f.state.setQuote(QuoteInfo{quote, QString(500, u'A')});
         f.state.setOnThisDay(OnThisDayInfo{QString(50, u'9'), quote});
         f.state.setIss(ISSInfo{QString(600, u'P'), 5000, 420});
         f.state.setWeather(WeatherInfo{20, {}, 1, true, QString(400, u'L'), {}});
         f.state.setCalendar({f.state.now().addSecs(7200), QString(700, u'T'), 3, std::nullopt});
         f.state.setNetwork({0, 100, QString(300, u'N')});
         // One 900-character title and one made only of 20 newlines.
         f.state.setReminders({1, 0, {QString(900, u'R'), QString(20, u'\n')}, f.state.now()});
         f.state.setDeviceBatteries({{QString(300, u'D'), 50}});
     }},
    {"10,000 applications",
     [](WallpaperFixture& f) {
         std::vector<AppUsage> apps;
         for (int i = 0; i < 10000; ++i)
             apps.push_back({QString::number(i), QStringLiteral("App %1").arg(i), 10000.0 - i, {}});
         f.state.setRankedApps(std::move(apps));
     }},
    {"far dates",
     [](WallpaperFixture& f) {
         // Dates at the edges of QDate's range: a one-off at the end of year 9999, and a yearly
         // event from year 1 that must be carried forward to a next date.
         CountdownEvent far{QUuid::createUuid(), QStringLiteral("Year 9999"),
                            localTime(9999, 12, 31, 23, 0), CountdownRecurrence::none};
         CountdownEvent yearly{QUuid::createUuid(), QStringLiteral("Old birthday"),
                               localTime(1, 6, 1, 9, 0), CountdownRecurrence::yearly};
         f.prefs.setCountdowns({far, yearly});
         f.state.setSolar({localTime(9999, 1, 1, 6, 0), localTime(9999, 1, 1, 18, 0), 2});
         // 1 << 30 minutes until the meeting is far beyond any day length.
         f.state.setCalendar({localTime(9999, 1, 1, 9, 0), QStringLiteral("Far"), 1, 1 << 30});
     }},
    {"broken numbers",
     [](WallpaperFixture& f) {
         // Mixes NaN, infinities, negatives and integer extremes into every numeric field of the
         // snapshot.
         f.state.setRhythm({inf, -5, -1, nan, nan, {}});
         ActivitySummary activity;
         activity.activeSeconds = nan;
         activity.machineOnSeconds = -inf;
         activity.appSwitches = std::numeric_limits<int>::min();
         f.state.setActivity(activity);
         f.state.setBattery({-50, true, true, std::numeric_limits<int>::min(), {}, {}, true});
         f.state.setLoad({nan, 0, 0, inf});
         // -1 and int64 max for the disk values check that percentages and sizes do not overflow.
         f.state.setDisk({-1, std::numeric_limits<std::int64_t>::max()});
         f.state.setNetwork({nan, -inf, std::nullopt});
         f.state.setUptimeSeconds(1e300);
         f.state.setWeather(WeatherInfo{nan, inf, -9999, false, std::nullopt, {}});
         f.state.setAirQuality(AirQualityInfo{std::numeric_limits<int>::max(), {}});
         f.state.setIss(ISSInfo{std::nullopt, nan, -inf});
         f.state.setDeviceBatteries({{QStringLiteral("Mouse"), -1}, {QString(), 1000}});
         DesktopSummary desktop;
         desktop.available = true;
         desktop.totalItems = std::numeric_limits<int>::max();
         desktop.counts = {std::numeric_limits<int>::max(), -3, 0, 0, 0, 0, 7};
         desktop.screenshotBytes = std::numeric_limits<std::int64_t>::min();
         f.state.setDesktop(desktop);
         f.state.setRankedApps({{"a", "A", nan, {}}, {"b", "B", -inf, {}}, {"c", "C", 1e308, {}}});
         // Dock insets that are not finite or are huge must not push widgets off the layout or
         // make them overlap.
         f.state.setDockInsets({nan, -40, inf, 1e9});
     }},
    {"huge lists",
     [](WallpaperFixture& f) {
         std::vector<DeviceBattery> devices;
         // Large lists check that widgets cap what they show rather than growing without limit.
         for (int i = 0; i < 1000; ++i)
             devices.push_back({QStringLiteral("Keyboard %1").arg(i), i % 100});
         f.state.setDeviceBatteries(devices);
         RemindersSummary reminders{5, 5, {}, f.state.now()};
         for (int i = 0; i < 1000; ++i)
             reminders.topTitles << QStringLiteral("Task %1").arg(i);
         f.state.setReminders(reminders);
         std::vector<CountdownEvent> events;
         for (int i = 0; i < 500; ++i)
             events.push_back({QUuid::createUuid(), QStringLiteral("Event %1").arg(i),
                               f.state.now().addDays(i + 1), CountdownRecurrence::monthly});
         f.prefs.setCountdowns(events);
     }},
    {"odd characters",
     [](WallpaperFixture& f) {
         // A right-to-left override, an embedded NUL, tab, CR/LF, an emoji and Hebrew, in a single
         // name.
         f.state.setCurrentAppName(
             QStringLiteral("\u202Eevil\u0000\ttab\r\nline \U0001F600 \u05D0\u05D1"));
         f.state.setQuote(QuoteInfo{QStringLiteral("\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"), QString()});
         // A lone high surrogate, which is not valid UTF-16 on its own.
         f.state.setRankedApps({{"x", QString(QChar(0xD800)), 100, {}}});
     }},
};

TEST(WallpaperRender, BadInputDrawsWithoutOverlap) {
    for (const BadInput& bad : badInputs) {
        // A 1×1 canvas forces the layout to its smallest, where widgets cannot all fit.
        for (const QSize size : {QSize(1920, 1080), QSize(640, 360), QSize(1, 1)}) {
            // A new fixture for each size, because apply changes the fixture.
            WallpaperFixture f;
            bad.apply(f);
            WallpaperScene scene;
            scene.update(f.sources(), QSizeF(size));
            const std::string label = std::string(bad.name) + " at " +
                                      std::to_string(size.width()) + "x" +
                                      std::to_string(size.height());
            expectNoOverlap(scene.placedWidgets(), label);
            for (const PlacedWidget& p : scene.placedWidgets())
                EXPECT_LE(p.frame.width(), widgetMaxWidth * 1.3 + 1) << label;
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            {
                QPainter painter(&image);
                scene.paint(painter, QRegion(image.rect()));
            }
            // Artifacts are saved only for the full-size render, with spaces in the name turned
            // into hyphens for the file name.
            if (size.width() == 1920)
                saveArtifact(image, QStringLiteral("bad-input-") +
                                        QString::fromLatin1(bad.name).replace(u' ', u'-'));
        }
    }
}

TEST(WallpaperRender, BadInputWidgetsStayWithinTheirFrames) {
    for (const BadInput& bad : badInputs) {
        WallpaperFixture f;
        bad.apply(f);
        // Checks that each widget keeps its ink inside its frame and overflow even with corrupted
        // data.
        expectInkWithinBounds(f, bad.name);
    }
}

// A widget rebuilt with one chip's text changed repaints that chip alone.
void expectOneChipOf(const WallpaperScene& scene, const char* widget, const QRegion& changed) {
    // The changed region must lie inside the named widget, be a single rectangle, and be about
    // 240×38 points, within one point, which is one chip rather than the whole widget.
    const PlacedWidget& placed = placedNamed(scene, widget);
    EXPECT_TRUE((changed - placed.paintBounds.toAlignedRect()).isEmpty());
    EXPECT_EQ(changed.rectCount(), 1);
    EXPECT_NEAR(changed.boundingRect().height(), 38, 1);
    EXPECT_NEAR(changed.boundingRect().width(), 240, 1);
}

TEST(WallpaperRender, OnlyTheClockChangesWhenOnlyTheMinuteChanges) {
    WallpaperFixture f;
    f.state.setSolar({});  // the sun line would count down with the minute
    WallpaperScene scene;
    // With no previous frame the whole canvas is dirty; repeating the same update must then return
    // an empty region.
    const QRegion first = scene.update(f.sources(), QSizeF(1920, 1080));
    EXPECT_EQ(first, QRegion(0, 0, 1920, 1080));
    EXPECT_TRUE(scene.update(f.sources(), QSizeF(1920, 1080)).isEmpty());

    f.state.setNow(localTime(2026, 3, 11, 10, 16));
    const QRegion minute = scene.update(f.sources(), QSizeF(1920, 1080));
    const PlacedWidget& clock = placedNamed(scene, "clock");
    // The time with its shadow, not the greeting above it nor the date below.
    EXPECT_FALSE(minute.isEmpty());
    // The minute change repaints only inside the clock's paintBounds. The region is wider than the
    // clock's frame, because the shadow is included, and shorter than it, because the greeting and
    // date keep their pixels.
    EXPECT_TRUE((minute - clock.paintBounds.toAlignedRect()).isEmpty());
    EXPECT_GT(minute.boundingRect().width(), clock.frame.width());
    EXPECT_LT(minute.boundingRect().height(), clock.frame.height());

    // A new CPU sample changes only the machine widget's CPU chip.
    f.state.setLoad({0.91, 8'000'000'000, 16'000'000'000, 0.5});
    const QRegion cpu = scene.update(f.sources(), QSizeF(1920, 1080));
    expectOneChipOf(scene, "machine", cpu);
}

// Told which snapshot fields changed, the scene keeps every other widget as it
// is and gives the same answer as a full comparison would.
TEST(WallpaperRender, NamedChangesRebuildOnlyTheWidgetsThatDrawThem) {
    WallpaperFixture f;
    WallpaperScene full;
    WallpaperScene told;
    full.update(f.sources(), QSizeF(1920, 1080));
    told.update(f.sources(), QSizeF(1920, 1080));

    f.state.setLoad({0.91, 8'000'000'000, 16'000'000'000, 0.5});
    // Naming only the load field lets the scene rebuild just the widgets that read it. The region
    // must match what the full comparison finds on its own.
    const WallpaperScene::ChangedFields load{AppState::Field::load};
    const QRegion expected = full.update(f.sources(), QSizeF(1920, 1080));
    EXPECT_EQ(told.update(f.sources(), QSizeF(1920, 1080), &load), expected);
    expectOneChipOf(told, "machine", expected);

    // A field no widget on screen draws changes nothing at all.
    f.state.setApod(APODInfo{QStringLiteral("Stars"), QStringLiteral("2026-03-11"), {}});
    const WallpaperScene::ChangedFields apod{AppState::Field::apod};
    // No widget on screen draws this field, so the told scene has nothing to repaint.
    EXPECT_TRUE(told.update(f.sources(), QSizeF(1920, 1080), &apod).isEmpty());

    // A widget that grows moves the ones below it, which are repainted too.
    f.state.setQuote(QuoteInfo{QString(400, u'w'), QStringLiteral("Someone")});
    const WallpaperScene::ChangedFields quote{AppState::Field::quote};
    // The longer quote moves the widgets below it. Told only about the quote, the scene must still
    // include the moved widgets, exactly as the full comparison does.
    EXPECT_EQ(told.update(f.sources(), QSizeF(1920, 1080), &quote),
              full.update(f.sources(), QSizeF(1920, 1080)));
}

TEST(WallpaperRender, ChangesRepaintWhatMovedAndEverythingWhenTheColoursChange) {
    WallpaperFixture f;
    WallpaperScene scene;
    scene.update(f.sources(), QSizeF(1920, 1080));
    const QRectF quote = placedNamed(scene, "quote").paintBounds;

    // The quote leaves: its area and the old and new places of every widget
    // that moved repaint; widgets that stayed do not.
    const std::vector<PlacedWidget> before = scene.placedWidgets();
    f.state.setQuote(std::nullopt);
    const QRegion gone = scene.update(f.sources(), QSizeF(1920, 1080));
    QRegion expected(quote.toAlignedRect());
    int moved = 0;
    for (const PlacedWidget& now : scene.placedWidgets()) {
        const auto old = std::find_if(before.begin(), before.end(), [&](const PlacedWidget& p) {
            return p.identity == now.identity;
        });
        // Every widget still present must have existed before; only the quote leaves.
        ASSERT_NE(old, before.end());
        // A widget that moved adds both its old and its new paint bounds; widgets that stayed add
        // nothing.
        if (old->frame != now.frame) {
            ++moved;
            expected += old->paintBounds.toAlignedRect();
            expected += now.paintBounds.toAlignedRect();
        }
    }
    EXPECT_GT(moved, 0);
    EXPECT_EQ(gone, expected);
    // The clock sits above the quote and does not move, so none of its pixels may be repainted.
    EXPECT_FALSE(gone.intersects(placedNamed(scene, "clock").frame.toAlignedRect()));

    f.prefs.setBackgroundHex(QStringLiteral("#0A1628"));
    // A new background colour changes the palette for every pixel, so the whole canvas is dirty. A
    // new size is also fully dirty, at the new size.
    EXPECT_EQ(scene.update(f.sources(), QSizeF(1920, 1080)), QRegion(0, 0, 1920, 1080));
    EXPECT_EQ(scene.update(f.sources(), QSizeF(1280, 720)), QRegion(0, 0, 1280, 720));
}

TEST(WallpaperRender, PartialRepaintMatchesAFullRender) {
    WallpaperFixture f;
    f.state.setSolar({});
    WallpaperScene scene;
    // A 2x image that the scene keeps repainting in place, to be compared with fresh renders.
    QImage image(QSize(1600, 900) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    {
        QPainter painter(&image);
        // The first update returns the full canvas, so this paint fills the whole image.
        scene.paint(painter, scene.update(f.sources(), QSizeF(1600, 900)));
    }
    f.state.setNow(localTime(2026, 3, 11, 10, 16));
    {
        QPainter painter(&image);
        // Only the region returned for the new minute is repainted; every other pixel has to be
        // left correct from the first paint.
        scene.paint(painter, scene.update(f.sources(), QSizeF(1600, 900)));
    }
    const QImage fresh = renderWallpaper(f.sources(), QSize(1600, 900), 2);
    EXPECT_EQ(differingPixels(image, fresh, image.rect()), 0);

    // A new sample of the vitals repaints one chip of the machine's widget.
    f.state.setLoad({0.91, 8'000'000'000, 16'000'000'000, 0.5});
    const WallpaperScene::ChangedFields load{AppState::Field::load};
    const QRegion chip = scene.update(f.sources(), QSizeF(1600, 900), &load);
    {
        QPainter painter(&image);
        scene.paint(painter, chip);
    }
    const QImage sampled = renderWallpaper(f.sources(), QSize(1600, 900), 2);
    EXPECT_EQ(differingPixels(image, sampled, image.rect()), 0);
    // Checks each repainted chip rect exactly in device pixels, on top of the whole-image count.
    for (const QRect& rect : chip) {
        const QRect pixels = devicePixels(rect, 2);
        EXPECT_TRUE(image.copy(pixels) == sampled.copy(pixels));
    }
}

// Icons, shadows and shaped texts are kept between drawings:
// after a change, a drawing looks exactly like one made with nothing kept.
TEST(WallpaperRender, KeptDrawingsMatchDrawingsFromScratch) {
    struct Change {
        const char* name;
        std::function<void(WallpaperFixture&)> apply;
        QSize size;
        qreal scale;
    };
    const auto same = [](WallpaperFixture&) {};
    const Change changes[] = {
        {"nothing", same, {1600, 900}, 1},
        {"the texts",
         [](WallpaperFixture& f) {
             f.state.setNow(localTime(2026, 3, 11, 10, 16));
             f.state.setQuote(QuoteInfo{QStringLiteral("Simplicity is prerequisite for "
                                                       "reliability."),
                                        QStringLiteral("Edsger Dijkstra")});
         },
         {1600, 900},
         1},
        {"the colours",
         [](WallpaperFixture& f) {
             f.prefs.setBackgroundMode(BackgroundMode::solid);
             f.prefs.setBackgroundHex(QStringLiteral("#E9E4D8"));
         },
         {1600, 900},
         1},
        {"the size", same, {1280, 720}, 1},
        {"the scale", same, {1600, 900}, 2},
        {"a fractional scale", same, {1600, 900}, 1.5},
    };
    for (const Change& change : changes) {
        WallpaperFixture f;
        // A first render at the baseline size fills the drawing caches; the change is then
        // rendered with those caches in use.
        renderWallpaper(f.sources(), QSize(1600, 900), 1);
        change.apply(f);
        const QImage kept = renderWallpaper(f.sources(), change.size, change.scale);
        // Clears the kept drawings, so the next render builds everything from scratch for
        // comparison.
        forgetDrawingCaches();
        const QImage fresh = renderWallpaper(f.sources(), change.size, change.scale);
        ASSERT_EQ(kept.size(), fresh.size()) << change.name;
        EXPECT_TRUE(kept == fresh) << change.name;
    }
}

TEST(WallpaperRender, TransparentModeLeavesTheDesktopVisible) {
    WallpaperFixture f;
    f.prefs.setBackgroundMode(BackgroundMode::transparent);
    const QImage image = renderWallpaper(f.sources(), QSize(1440, 900), 1);
    // Transparent mode must give an image with alpha, and the scene must skip painting the
    // background.
    EXPECT_TRUE(image.hasAlphaChannel());
    WallpaperScene scene;
    scene.update(f.sources(), QSizeF(1440, 900));
    EXPECT_FALSE(scene.drawsBackground());
    QRegion outside(image.rect());
    for (const PlacedWidget& p : scene.placedWidgets())
        outside -= p.paintBounds.toAlignedRect();
    for (const QRect& rect : outside)
        EXPECT_TRUE(inkBounds(image.copy(rect), 0).isEmpty());
    // Chips are darkened so they read over any desktop picture.
    const QRectF machine = placedNamed(scene, "machine").frame;
    // Samples a point 200 points in from the machine widget's left edge and 3 above its bottom.
    // Its alpha must be 0.35 × 255 ≈ 89, within 3.
    const QRgb chip = image.pixel(QPoint(int(machine.left()) + 200, int(machine.bottom()) - 3));
    EXPECT_NEAR(qAlpha(chip), 0.35 * 255, 3);

    f.prefs.setBackgroundMode(BackgroundMode::solid);
    const QImage solid = renderWallpaper(f.sources(), QSize(200, 100), 1);
    // Solid mode fills to the image corners, leaving no transparent pixels.
    EXPECT_EQ(qAlpha(solid.pixel(5, 5)), 255);
    EXPECT_EQ(qAlpha(solid.pixel(199, 99)), 255);
}

TEST(WallpaperRender, SampleWallpapers) {
    struct Sample {
        const char* name;
        BackgroundMode mode;
        QDateTime now;
        double daylight;
        const char* hex;
        qreal scale;
    };
    const Sample samples[] = {
        {"morning", BackgroundMode::automatic, localTime(2026, 3, 11, 8, 5), 0.3, nullptr, 1},
        {"noon", BackgroundMode::automatic, localTime(2026, 3, 11, 12, 30), 1.0, nullptr, 1},
        {"night", BackgroundMode::automatic, localTime(2026, 3, 11, 23, 40), 0.0, nullptr, 1},
        {"chosen-colour", BackgroundMode::solid, localTime(2026, 3, 11, 15, 0), 0, "#1A0F24", 1},
        {"light-colour", BackgroundMode::solid, localTime(2026, 3, 11, 15, 0), 0, "#E9E4D8", 1},
        {"transparent", BackgroundMode::transparent, localTime(2026, 3, 11, 15, 0), 0, nullptr, 1},
        {"hidpi-scale-2", BackgroundMode::automatic, localTime(2026, 3, 11, 17, 45), 0.6, nullptr,
         2},
    };
    for (const Sample& sample : samples) {
        WallpaperFixture f;
        // hex is set only for the solid samples; automatic and transparent use the derived
        // palette.
        f.prefs.setBackgroundMode(sample.mode);
        if (sample.hex)
            f.prefs.setBackgroundHex(QString::fromLatin1(sample.hex));
        f.state.setNow(sample.now);
        // Only the daylight fraction is overridden; the fixture's sunrise and sunset stay.
        SolarInfo solar = f.state.solar();
        solar.daylightFraction = sample.daylight;
        f.state.setSolar(solar);
        const QImage image = renderWallpaper(f.sources(), QSize(1920, 1080), sample.scale);
        // The image is scaled by sample.scale, while the layout stays at 1920×1080 points.
        EXPECT_EQ(image.size(), QSize(1920, 1080) * sample.scale) << sample.name;
        WallpaperScene scene;
        scene.update(f.sources(), QSizeF(1920, 1080));
        expectNoOverlap(scene.placedWidgets(), sample.name);
        saveArtifact(image, QString::fromLatin1(sample.name));
    }
}

TEST(WallpaperRender, SavesTheFormatTheExtensionNamesOrSaysWhyNot) {
    test::TempDir dir;
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkCyan);
    // A folder named taken.png and a plain file named plain set up the two refusals: saving over a
    // folder, and saving inside a path whose parent is a file.
    QDir(dir.path()).mkdir(QStringLiteral("taken.png"));
    QFile plain(dir.file(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    struct Case {
        QString file;
        QByteArray format;  // read back; empty: refused
        QString reason;
    };
    const Case cases[] = {
        {QStringLiteral("w.png"), "png", {}},
        {QStringLiteral("w.JPG"), "jpeg", {}},
        {QStringLiteral("missing/w.png"), {}, QStringLiteral("the folder does not exist")},
        {QStringLiteral("taken.png"), {}, QStringLiteral("it is a folder")},
        {QStringLiteral("plain/w.png"),
         {},
         dir.file(QStringLiteral("plain")) + QStringLiteral(" is not a folder")},
        {QStringLiteral("w.tiff"), {}, QStringLiteral("unknown image format 'tiff'")},
    };
    for (const Case& c : cases) {
        const QString path = dir.file(c.file);
        SCOPED_TRACE(path.toStdString());
        QString error;
        const bool saved = saveWallpaperImage(image, path, &error);
        // An empty expected format marks a case that must be refused.
        if (c.format.isEmpty()) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(error,
                      QStringLiteral("cannot write ") + path + QStringLiteral(": ") + c.reason);
            continue;
        }
        ASSERT_TRUE(saved) << error.toStdString();
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), c.format);
        EXPECT_EQ(reader.read().size(), QSize(40, 30));
    }
}

// Where typing cannot be counted, the rhythm says why instead of counts that
// would read as none.
TEST(WallpaperRender, TheRhythmSaysWhyWhereTypingIsNotCounted) {
    WallpaperFixture f;
    const Palette palette = Palette::resolve(f.prefs, f.state);
    IconLibrary icons;
    const WidgetContext context{f.state, f.prefs,   palette, icons, framing::numberStyle(f.prefs),
                                0,       f.describe};
    // Searches the widget's content key for the text as raw UTF-16 bytes, 2 per code unit, so a
    // match means the text is part of what the widget draws.
    const auto draws = [&](const QString& text) {
        const ViewPtr view = localWidget(WidgetKind::rhythm, context);
        const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return view && view->contentKey().bytes().contains(utf16);
    };
    // An empty rhythm produces the two resting lines, for typing and for the cursor.
    f.state.setRhythm(InputRhythm{});
    ASSERT_TRUE(draws(QStringLiteral("Hands resting")));
    ASSERT_TRUE(draws(QStringLiteral("Cursor barely moved")));

    InputRhythm rhythm;
    rhythm.notCounted = QStringLiteral("Typing and clicks are not counted on Wayland");
    f.state.setRhythm(rhythm);
    // When typing is not counted, the reason replaces both resting lines rather than appearing
    // next to them.
    EXPECT_TRUE(draws(rhythm.notCounted));
    EXPECT_FALSE(draws(QStringLiteral("Hands resting")));
    EXPECT_FALSE(draws(QStringLiteral("Cursor barely moved")));
}

}  // namespace
}  // namespace tesk
