/*
 * Small file helpers for tests on top of QFile, reporting failure as false or as an empty result.
 */
#include "support/Files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <cstdio>

namespace tesk::test {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool replaceFile(const QString& path, const QByteArray& bytes) {
    const QString fresh = path + QStringLiteral(".new");
    // rename replaces path in one step on the same file system, so a watcher never sees it half
    // written; if it fails, the .new file stays behind.
    return writeFile(fresh, bytes) && std::rename(QFile::encodeName(fresh).constData(),
                                                  QFile::encodeName(path).constData()) == 0;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject readJsonObject(const QString& path) {
    // An unreadable file, bad JSON or a top level that is not an object all give an empty object.
    return QJsonDocument::fromJson(readFile(path)).object();
}

bool anyFileHolds(const QString& folder, const QByteArray& text) {
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        if (readFile(files.next()).contains(text))
            return true;
    }
    return false;
}

}  // namespace tesk::test
