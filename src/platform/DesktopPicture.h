#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tesk {

// The desktops that draw a picture of their own under their icons, and have
// an interface to change it.
enum class PictureDesktop { xfce, gnome, mate, cinnamon, lxde, plasma };

// Told by $XDG_CURRENT_DESKTOP (names separated by colons, in any case);
// nothing for a desktop without such a picture.
std::optional<PictureDesktop> pictureDesktopFrom(const QString& xdgCurrentDesktop);

struct PictureChange {
    enum class Outcome { done, notSupported, failed };
    Outcome outcome = Outcome::failed;
    QString message;  // for the user when not done

    bool done() const { return outcome == Outcome::done; }
    static PictureChange success() { return {Outcome::done, {}}; }
    static PictureChange notSupported(const QString& message) {
        return {Outcome::notSupported, message};
    }
    static PictureChange failure(const QString& message) { return {Outcome::failed, message}; }
};

// The user's own picture, kept to be given back. Strings and a list of
// strings only, so that the preferences can keep it as JSON as it is.
struct SavedPicture {
    QString path;                // empty: the desktop showed no picture
    QString darkPath;            // GNOME's picture for the dark style; empty elsewhere
    QString options;             // how the picture was placed; empty where not told
    QStringList workspacePaths;  // Xfce's picture of each workspace; empty elsewhere

    bool operator==(const SavedPicture&) const = default;
};

// The RandR output names in the order the desktop numbers its screens.
using OutputOrder = std::function<QStringList()>;

// The picture a desktop draws under its icons, changed through the
// desktop's own settings so that the desktop keeps drawing its icons on top.
class DesktopPicture {
public:
    virtual ~DesktopPicture() = default;

    // Whether each output has a picture of its own. Where not, one picture
    // spans all outputs, and `output` is not looked at.
    virtual bool perOutput() const = 0;
    // The picture as a file path: empty when the desktop has none set,
    // nothing when it cannot be read.
    virtual std::optional<QString> current(const QString& output) = 0;
    // Shows the picture at `path` (placed to span all outputs where one
    // picture covers them).
    virtual PictureChange set(const QString& output, const QString& path) = 0;

    // The user's picture with its placement, to give back with restore().
    virtual std::optional<SavedPicture> saved(const QString& output);
    virtual PictureChange restore(const QString& output, const SavedPicture& picture);
};

}  // namespace tesk
