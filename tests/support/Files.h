#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace tesk::test {

// Writes `bytes` to `path`, creating its folder; false when it cannot.
bool writeFile(const QString& path, const QByteArray& bytes);
// Saves `bytes` as many editors do: into a new file beside `path`, renamed
// over it.
bool replaceFile(const QString& path, const QByteArray& bytes);
// The bytes of `path`, empty when it cannot be read.
QByteArray readFile(const QString& path);
// The JSON object stored in `path`, empty when there is none.
QJsonObject readJsonObject(const QString& path);
// Some file below `folder`, hidden ones too, holds `text`.
bool anyFileHolds(const QString& folder, const QByteArray& text);

}  // namespace tesk::test
