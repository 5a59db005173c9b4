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
// The keeper only decides and remembers, on the thread of the preferences;
// the desktop's own calls (saved(), set(), restore(), which may run programs)
// are made by the caller in between, on a thread of its choosing.
class PictureKeeper {
public:
    struct Kept {
        QString output;  // the output, or a name for all where one picture spans them
        SavedPicture picture;
    };

    // `isOwnFile` tells Tesk's own picture files from the user's.
    PictureKeeper(DesktopPicture& picture, DefaultsStore& defaults,
                  std::function<bool(const QString& path)> isOwnFile);

    // Takes `shown` (what saved() read for `output`) as the picture to give
    // back, unless it is Tesk's own or one is kept already; a picture the
    // user chose while Tesk ran replaces the kept one. Tells whether one is
    // kept for `output`, which a change needs first.
    bool keepShown(const QString& output, const std::optional<SavedPicture>& shown);
    // The picture kept for `output`, if any.
    std::optional<SavedPicture> keptFor(const QString& output) const;
    // Every kept picture, to give back with restore(); what cannot be read
    // as one is forgotten.
    std::vector<Kept> keptPictures();
    // Forgets what was kept under the name keptPictures() told, once given
    // back; else logs why it could not be.
    void settle(const QString& keptOutput, const PictureChange& restored);
    // settle() for each of `kept` with what restoreKept() answered.
    void settle(const std::vector<Kept>& kept, const std::vector<PictureChange>& restored);

private:
    QString keyFor(const QString& output) const;
    std::optional<SavedPicture> kept(const QString& key) const;
    void keep(const QString& key, const SavedPicture& picture);

    DesktopPicture& picture_;
    DefaultsStore& defaults_;
    std::function<bool(const QString&)> isOwnFile_;
};

// Gives each kept picture back through `picture`; one answer for each. May
// run programs: call it off the main thread.
std::vector<PictureChange> restoreKept(DesktopPicture& picture,
                                       const std::vector<PictureKeeper::Kept>& kept);

}  // namespace tesk
