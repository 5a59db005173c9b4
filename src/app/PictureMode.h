#pragma once

#include "platform/DesktopPicture.h"
#include "wallpaper/PictureFiles.h"
#include "wallpaper/PictureKeeper.h"
#include "wallpaper/WallpaperScene.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScreen;

namespace tesk {

class AppState;
class DefaultsStore;
class NotificationBus;
class PreferencesStore;

// What the wallpaper as the desktop's picture is drawn from and shown through.
struct PictureModeParts {
    std::function<std::vector<QScreen*>()> screens;  // the chosen displays
    std::function<WallpaperSources()> sources;
    const PreferencesStore& preferences;
    AppState& state;
    NotificationBus& bus;
    DefaultsStore& defaults;  // where the user's picture is kept
    // Only perOutput() is asked on the main thread; the rest on the worker's.
    std::unique_ptr<DesktopPicture> picture;
    QString folder;  // where the pictures are written
};

struct PictureModeTimings {
    int settleMs = 1000;          // after a change of the preferences or displays
    int stateIntervalMs = 60000;  // at most this often for the day's figures
    int retryMs = 30000;          // after the desktop did not take a picture
};

// Shows the wallpaper as the picture the desktop draws under its icons: drawn
// on the main thread, written and handed to the desktop on one worker thread
// (its programs and D-Bus calls can take a while), with the decisions about
// the user's own picture taken back on the main thread. A new picture is set
// only when what is drawn changed.
class PictureMode : public QObject {
    Q_OBJECT
public:
    explicit PictureMode(PictureModeParts parts, PictureModeTimings timings = {},
                         QObject* parent = nullptr);
    // Finishes, as finish() does.
    ~PictureMode() override;

    // Shows the first picture and follows the changes from now on.
    void start();
    // Draws and shows the picture now, or right after the one under way.
    void refresh();
    // Draws and shows the picture once changes have settled.
    void refreshSoon();
    // Waits for the worker, gives the user's picture back and removes the
    // files; nothing is shown after.
    void finish();

signals:
    // A refresh is over, whether a new picture was set or not.
    void settled();

private:
    struct Drawn {
        QString output;
        QImage image;
    };
    struct Written {
        QString output;
        QString path;
        std::optional<SavedPicture> shown;
    };

    void keepUsersThenRefresh();
    QStringList outputs();
    std::vector<Drawn> draw();
    QImage drawScreen(QScreen& screen, const QString& output);
    QImage drawSpanning(const std::vector<QScreen*>& screens);
    void drawBackdrop(QImage& canvas, const QString& output, bool always);
    std::vector<Written> writeAndRead(const std::vector<Drawn>& drawn);
    void keepAndSet(const std::vector<Written>& written);
    // True when every picture was taken.
    bool setPictures(const std::vector<Written>& toSet);
    void refreshIsOver(bool allTaken);
    void giveBackAndClean();
    void onStateChanged();

    PictureModeParts parts_;
    PictureFiles files_;      // touched on the worker thread only, until finished
    QSet<QString> notTaken_;  // outputs whose picture the desktop refused (worker thread)
    PictureKeeper keeper_;
    QThreadPool worker_;
    QTimer settleTimer_;
    QTimer stateTimer_;
    QTimer retryTimer_;
    PictureModeTimings timings_;
    QElapsedTimer lastDrawn_;
    QHash<QString, QString> backdropPaths_;  // the kept picture each output was drawn over
    QString backdropPath_;
    QImage backdrop_;
    bool busy_ = false;
    bool again_ = false;
    bool stateChanged_ = false;
    bool finished_ = false;
};

// Gives back the pictures a Tesk that was killed left kept in `defaults`:
// the desktop's calls on a thread of `pool` (to be waited for before
// `defaults` goes), the preferences after them on the thread of `context`.
void giveBackLeftPictures(std::unique_ptr<DesktopPicture> picture, DefaultsStore& defaults,
                          QThreadPool& pool, QObject& context);

}  // namespace tesk
