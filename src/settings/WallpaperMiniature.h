#pragma once

#include <QImage>
#include <QSize>
#include <QTimer>
#include <QWidget>

namespace tesk {

struct SettingsContext;

// The wallpaper as it is drawn now, scaled down to the width it is given (at
// most maxWidth, centred) and kept to the shape of the screen. It redraws at once when the
// preferences change, and at most once a second as the snapshot changes; while hidden it only notes
// that it must redraw when shown again.
class WallpaperMiniature : public QWidget {
    Q_OBJECT
public:
    explicit WallpaperMiniature(SettingsContext& context, QWidget* parent = nullptr);

    static constexpr int maxWidth = 520;

    // The wallpaper's size in points: the primary screen's, or 1920 × 1080.
    QSize wallpaperSize() const { return wallpaperSize_; }
    // Where the wallpaper is drawn inside the widget.
    QRect drawnArea() const;
    // The last drawing, in device pixels of drawnArea().
    const QImage& image() const { return image_; }
    int redraws() const { return redraws_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void redrawSoon();
    void redraw();

    SettingsContext& context_;
    QSize wallpaperSize_;
    QImage image_;
    QTimer snapshotTimer_;
    bool stale_ = true;
    bool redrawQueued_ = false;
    int redraws_ = 0;
};

}  // namespace tesk
