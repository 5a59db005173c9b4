#pragma once

#include "platform/DesktopPicture.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tesk {

class DefaultsStore;

// Keeps the user's own desktop picture while Tesk shows its wallpaper as the
// desktop's picture, and gives it back. What is kept is written to the
// preferences before the first change, so that a Tesk that was killed gives
// it back at its next start.
//
// show() and giveBack() call the desktop's picture in turn with the
// preferences. Where the desktop's calls must run on another thread than the
// preferences, the same decisions are offered in steps: keepShown() and
// forget() for the preferences, with saved(), set() and restore() called on
// the desktop's picture in between.
class PictureKeeper {
public:
    struct Kept {
        QString output;  // the output, or a name for all where one picture spans them
        SavedPicture picture;
    };

    // `isOwnFile` tells Tesk's own picture files from the user's.
    PictureKeeper(DesktopPicture& picture, DefaultsStore& defaults,
                  std::function<bool(const QString& path)> isOwnFile);

    // Shows `path` on `output`. The picture shown before is kept first,
    // unless one is kept already; a picture the user chose while Tesk ran
    // (not one of Tesk's files) becomes the one to give back.
    PictureChange show(const QString& output, const QString& path);
    // Gives every kept picture back and forgets it; the outputs whose
    // picture could not be given back stay kept, for the next try.
    QStringList giveBack();
    // Whether a picture is kept (from this run or one that ended abruptly).
    bool holdsPictures() const;

    // Takes `shown` (what saved() read for `output`) as the picture to give
    // back, unless it is Tesk's own; tells whether one is kept for `output`,
    // which a change needs first.
    bool keepShown(const QString& output, const std::optional<SavedPicture>& shown);
    // The picture kept for `output`, if any.
    std::optional<SavedPicture> keptFor(const QString& output) const;
    // Every kept picture, to give back with restore(); what cannot be read
    // as one is forgotten.
    std::vector<Kept> keptPictures();
    // Forgets what was kept under the name keptPictures() told, once given
    // back; else logs why it could not be.
    void settle(const QString& keptOutput, const PictureChange& restored);

private:
    QString keyFor(const QString& output) const;
    std::optional<SavedPicture> kept(const QString& key) const;
    void keep(const QString& key, const SavedPicture& picture);

    DesktopPicture& picture_;
    DefaultsStore& defaults_;
    std::function<bool(const QString&)> isOwnFile_;
};

}  // namespace tesk
