/*
 * Builds the painter for what lies beneath an opaque pet window. A backdrop goes down first: the
 * desktop picture from X11, or a flat colour. The wallpaper window's own painting is then laid
 * over it, shifted into the pet window's coordinates.
 */
#include "pet/PetBeneath.h"

#include "pet/PetLayout.h"
#include "pet/PetWindow.h"
#include "platform/X11Desktop.h"
#include "wallpaper/DesktopWindow.h"

#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace tesk {

namespace {

// What a desktop window shows where there is no desktop picture.
const QColor kNoPicture(0x0d, 0x0f, 0x1f);

// The desktop picture under `area` (points), or a calm colour without one.
void drawBackdrop(QPainter& painter, const QRect& area, const PetWindow& window, X11Desktop* x11,
                  const QScreen* screen) {
    if (x11 && x11->isOpen() && screen) {
        const QRect pixels = petDevicePixels(area, window.devicePixelRatio());
        const QRect native = pixels.translated(screen->geometry().topLeft());
        const RootPicture picture = x11->backdrop().picture(native);
        if (!picture.isEmpty()) {
            // The image wraps the picture's rows (4 bytes per pixel) without copying them;
            // `picture` stays alive until drawImage returns.
            QImage image(reinterpret_cast<const uchar*>(picture.pixels.constData()), picture.width,
                         picture.height, qsizetype(picture.width) * 4, QImage::Format_RGB32);
            image.setDevicePixelRatio(window.devicePixelRatio());
            painter.drawImage(area.topLeft(), image);
            return;
        }
    }
    painter.fillRect(area, kNoPicture);
}

}  // namespace

PetGround::Beneath petBeneath(DesktopWindow* source, const PetWindow& window, X11Desktop* x11,
                              QScreen* screen) {
    // The QPointer becomes null if the screen goes away, so a later draw falls back to the calm
    // colour.
    QPointer<QScreen> shown(screen);
    return {
        source, [source, &window, x11, shown](QPainter& keeper, const QRect& rect, double ratio) {
            if (!source || source->painter().isSeeThrough())
                drawBackdrop(keeper, rect, window, x11, shown);
            else
                keeper.fillRect(rect, kNoPicture);
            // Reset so the wallpaper's painting blends over the backdrop, whatever mode the keeper
            // arrived with.
            keeper.setCompositionMode(QPainter::CompositionMode_SourceOver);
            if (source) {
                // Example: source at (0, 0) and window at (100, 50) give offset (-100, -50), so
                // the window's rect at (0, 0) is asked of the source at (100, 50).
                const QPoint offset = source->geometry().topLeft() - window.geometry().topLeft();
                keeper.translate(offset);
                source->painter().paint(keeper, rect.translated(-offset), source->size(), ratio);
            }
        }};
}

}  // namespace tesk
