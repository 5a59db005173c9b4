#pragma once

#include <QHash>
#include <QImage>
#include <QString>

namespace tesk {

// The wallpaper's images as files a desktop shows as its picture. Each
// output has two names used in turn: a desktop told the name it already
// shows may not read the file again. A file is written whole under a
// temporary name and then renamed, so the desktop never reads half of one.
class PictureFiles {
public:
    struct Written {
        QString path;          // the file that holds the image; empty on failure
        bool changed = false;  // a new file was written (else the image was the last one)
        QString error;         // why nothing could be written
    };

    explicit PictureFiles(QString folder);

    // Writes `image` for `output`, unless it is what was written last for it.
    Written write(const QString& output, const QImage& image);
    // Tells that the desktop shows `path` for `output` already, as an earlier
    // run left it: the first write then takes the other name.
    void shownAlready(const QString& output, const QString& path);
    // Whether `path` is one of the files this class writes.
    bool isOwnFile(const QString& path) const;
    // Removes every file written.
    void removeAll();

    const QString& folder() const { return folder_; }

private:
    struct Last {
        size_t hash = 0;
        QSize size;
        QString path;
    };
    QString pathFor(const QString& output, bool second) const;

    QString folder_;
    QHash<QString, Last> last_;
};

}  // namespace tesk
