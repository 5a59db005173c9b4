#pragma once

#include "preferences/PreferenceTypes.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace tesk {

// Reading one stored preference by hand-editing rules: a missing key gives
// the default silently; a value of the wrong type or out of range gives the
// default too, and a problem is added to `problems`, naming the key, the
// stored value and what is used instead.

// A stored value as it reads in the file, shortened when long.
QString shownJson(const QJsonValue& value);

bool readFlag(const QJsonValue& stored, const QString& key, QStringList& problems);

// A number from 0 to 1.
double readUnitInterval(const QJsonValue& stored, const QString& key, double fallback,
                        QStringList& problems);

// One of `cases`, by raw value.
template <typename Enum>
Enum readChoice(const QJsonValue& stored, const QString& key, std::initializer_list<Enum> cases,
                Enum fallback, QStringList& problems);

// "all" or a display id.
DisplaySelection readDisplaySelection(const QJsonValue& stored, const QString& key,
                                      QStringList& problems);

// "all" or desktop numbers; pieces that are no number are dropped (and
// named).
DesktopSelection readDesktopSelection(const QJsonValue& stored, const QString& key,
                                      QStringList& problems);

// The stored text, kept as it is; a text that is no "#RRGGBB" colour is named
// (the wallpaper then draws `fallback`). No text gives `fallback`.
QString readColourText(const QJsonValue& stored, const QString& key, const QString& fallback,
                       QStringList& problems);

// "<key> is <value>, <what is wrong>; <what is used>"
QString problemText(const QString& key, const QJsonValue& stored, const QString& wrong,
                    const QString& used);

template <typename Enum>
Enum readChoice(const QJsonValue& stored, const QString& key, std::initializer_list<Enum> cases,
                Enum fallback, QStringList& problems) {
    if (stored.isUndefined())
        return fallback;
    QStringList names;
    for (Enum value : cases) {
        if (stored.isString() && stored.toString() == rawValue(value))
            return value;
        names.append(rawValue(value));
    }
    problems.append(problemText(
        key, stored, QStringLiteral("not one of %1").arg(names.join(QStringLiteral(", "))),
        QStringLiteral("using %1").arg(rawValue(fallback))));
    return fallback;
}

}  // namespace tesk
