/*
 * Writes each output's wallpaper image as a PNG in one folder and remembers, per output, the hash,
 * size and path of the last file written. write() checks that memory to skip an unchanged image
 * and otherwise switches between the output's two names. shownAlready() seeds the memory with a
 * file the desktop already shows, so the first write takes the other name. removeAll() deletes the
 * matching files and forgets the memory.
 */
#include "wallpaper/PictureFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace tesk {

namespace {

const QString kPrefix = QStringLiteral("wallpaper-");

// Output names come from the display server; only safe characters reach a file name.
QString fileSafe(const QString& output) {
    QString safe;
    for (const QChar c : output)
        safe +=
            (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') ? c : QChar('_');
    return safe.isEmpty() ? QStringLiteral("screen") : safe;
}

// Hashes every byte of the image buffer. The size is compared separately in write().
size_t pixelHash(const QImage& image) {
    return qHashBits(image.constBits(), size_t(image.sizeInBytes()));
}

}  // namespace

PictureFiles::PictureFiles(QString folder) : folder_(std::move(folder)) {}

QString PictureFiles::pathFor(const QString& output, bool second) const {
    return QDir(folder_).filePath(kPrefix + fileSafe(output) +
                                  (second ? QStringLiteral("-b.png") : QStringLiteral("-a.png")));
}

// An image counts as unchanged only when the hash, the size and the file on disk all match. Then
// nothing is written and `changed` is false.
PictureFiles::Written PictureFiles::write(const QString& output, const QImage& image) {
    const size_t hash = pixelHash(image);
    const auto found = last_.constFind(output);
    if (found != last_.constEnd() && found->hash == hash && found->size == image.size() &&
        QFileInfo::exists(found->path))
        return {found->path, false, {}};

    if (!QDir().mkpath(folder_))
        return {{}, false, QStringLiteral("The folder %1 could not be made.").arg(folder_)};
    // The second name is taken only when the last file was under the first name. With no memory
    // the first name "-a.png" is used, so names go a, b, a: after "wallpaper-DP-1-a.png" comes
    // "wallpaper-DP-1-b.png".
    const bool second = found != last_.constEnd() && found->path == pathFor(output, false);
    const QString path = pathFor(output, second);
    // QSaveFile writes to a temporary file and renames it on commit(). A failure before commit
    // leaves the file at `path` untouched.
    QSaveFile file(path);
    QImageWriter writer(&file, "png");
    // Speed over size: the file lives in memory-backed runtime storage and
    // is read once by the desktop.
    // (Qt reads a PNG quality of 85 as zlib level 1.)
    writer.setQuality(85);
    if (!file.open(QIODevice::WriteOnly) || !writer.write(image) || !file.commit()) {
        // The writer's error is preferred when it reports one; otherwise the file's error explains
        // an open or commit failure.
        const QString why = writer.error() != QImageWriter::UnknownError ? writer.errorString()
                                                                         : file.errorString();
        return {
            {}, false, QStringLiteral("The picture %1 could not be written: %2").arg(path, why)};
    }
    // The memory changes only after a successful write, so a failed call leaves the earlier entry
    // and the next call tries again.
    last_.insert(output, Last{hash, image.size(), path});
    return {path, true, {}};
}

// Only Tesk's own files are recorded, and only for an output with nothing remembered yet. The
// recorded path makes the next write() pick the other name.
void PictureFiles::shownAlready(const QString& output, const QString& path) {
    // No size of an image: nothing written compares the same.
    if (isOwnFile(path) && !last_.contains(output))
        last_.insert(output, Last{0, QSize(), path});
}

// The folders are compared through QFileInfo, not as raw strings. The name must start with the
// prefix and end in "png". The file need not exist.
bool PictureFiles::isOwnFile(const QString& path) const {
    const QFileInfo info(path);
    return QFileInfo(info.absolutePath()) == QFileInfo(folder_) &&
           info.fileName().startsWith(kPrefix) && info.suffix() == QLatin1String("png");
}

// Only files that pass isOwnFile() are deleted. A failed removal is ignored, and the memory is
// cleared in any case.
void PictureFiles::removeAll() {
    const QDir dir(folder_);
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (isOwnFile(dir.filePath(name)))
            QFile::remove(dir.filePath(name));
    }
    last_.clear();
}

}  // namespace tesk
