#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tesk {

// A place in a text file as an editor shows it: lines and columns from 1,
// columns counted in characters.
struct TextPosition {
    int line = 1;
    int column = 1;

    bool operator==(const TextPosition&) const = default;
};

// "line 3, column 14"
QString describe(const TextPosition& position);

// The position of the byte at `offset` in UTF-8 `text` (an offset past the
// end is the end).
TextPosition textPositionAt(const QByteArray& text, qsizetype offset);

// Both objects hold the same value under `key`, or neither holds one.
bool sameMember(const QJsonObject& a, const QJsonObject& b, const QString& key);

// The keys whose values differ between `before` and `after`, a key present on
// one side only included; sorted.
QStringList changedKeys(const QJsonObject& before, const QJsonObject& after);

// The values to keep once a file that could not be read parses again.
// `lastRead` is the file as last read or written before it broke, `fixed` the
// file as it reads now, `memory` the values the program held meanwhile and
// `heldKeys` the keys it set or removed while the file was broken. A held key
// the user edited in the file (its value in `fixed` differs from `lastRead`)
// keeps the user's value; any other held key takes the value from memory (or
// is dropped when memory has none). Every other key is as in `fixed`.
QJsonObject mergeHeldChanges(const QJsonObject& lastRead, const QJsonObject& fixed,
                             const QJsonObject& memory, const QSet<QString>& heldKeys);

}  // namespace tesk
