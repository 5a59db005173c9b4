#pragma once

#include "platform/DesktopPicture.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tesk {

class DefaultsStore;

// Keeps the user's own desktop picture while Tesk shows its wallpaper as the
// desktop's picture, and gives it back. What is kept is written to the
// preferences before the first change, so that a Tesk that was killed gives
// it back at its next start.
class PictureKeeper {
public:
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

private:
    QString keyFor(const QString& output) const;
    std::optional<SavedPicture> kept(const QString& key) const;
    void keep(const QString& key, const SavedPicture& picture);
    void keepWhatIsShown(const QString& output, const QString& key);

    DesktopPicture& picture_;
    DefaultsStore& defaults_;
    std::function<bool(const QString&)> isOwnFile_;
};

}  // namespace tesk
