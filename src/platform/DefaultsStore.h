#pragma once

#include "platform/JsonEdits.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace tesk {

// Why the file cannot be read, and where when it does not parse.
struct DefaultsReadProblem {
    QString error;
    std::optional<TextPosition> position;

    bool operator==(const DefaultsReadProblem&) const = default;
};

// What reading the file anew found.
struct DefaultsReload {
    // The keys whose values in memory changed, sorted.
    QStringList changedKeys;
    // The file cannot be read now; it is left as it is.
    std::optional<DefaultsReadProblem> problem;
    // The file could not be read before and can now. Changes made meanwhile
    // went into it (`mergedKeys`, written back) unless the user edited the
    // same keys in the file.
    bool readableAgain = false;
    QStringList mergedKeys;

    bool isEmpty() const { return changedKeys.isEmpty() && !problem && !readableAgain; }
};

// The per-user typed key-value store: one JSON object in a file, one member
// per key. Booleans, integers, doubles and texts are JSON values of those
// types; a "data" value (lists and maps) is the JSON array or object itself,
// so the file stays readable and editable by hand.
//
// Reads are typed: a key that is missing or holds another type reads as
// nullopt, and the caller falls back to its default. Every write replaces one
// member and saves the whole file atomically; members the program cannot
// read are kept as they are, and so are edits made to the file since the
// store last read it.
//
// A file that does not parse when the store is made is renamed to
// "<file>.bad-<yyyyMMdd-HHmmss>" (never overwritten), one "[Vimo] " line is
// logged, and the store starts empty. A file that stops parsing later (see
// reload()) is left where it is: writes are then held in memory and merged
// into the file once it parses again.
class DefaultsStore {
public:
    explicit DefaultsStore(QString filePath);

    const QString& filePath() const { return path_; }

    bool contains(const QString& key) const;
    std::optional<bool> boolValue(const QString& key) const;
    // Integers only: 3 reads as 3, 3.5 and "3" read as nullopt.
    std::optional<qint64> intValue(const QString& key) const;
    // Any JSON number.
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    // A JSON array or object; other types read as nullopt.
    std::optional<QJsonValue> dataValue(const QString& key) const;
    // The member as stored, of any type; undefined when missing.
    QJsonValue jsonValue(const QString& key) const { return values_.value(key); }
    QStringList keys() const { return values_.keys(); }

    void setBool(const QString& key, bool value);
    void setInt(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setData(const QString& key, const QJsonValue& arrayOrObject);
    void remove(const QString& key);

    // False after a write could not be saved (the in-memory value is kept;
    // the failure is logged once per run of failures).
    bool lastSaveSucceeded() const { return lastSaveOk_; }

    // Takes in what an outside edit left in the file; its own writes and a
    // file that reads as before give an empty result. A missing file reads as
    // an empty object. A write finds an edit that no reload took in yet (and
    // keeps it); the next reload reports it.
    DefaultsReload reload();
    // The file cannot be read: writes are held in memory.
    bool isHoldingChanges() const { return broken_; }

    // Keys the program sets once for itself ("this was done"): a reload of a
    // file without them keeps them in memory, so that what they stand for is
    // not done again.
    void keepMarkers(const QStringList& keys);

private:
    struct DiskContent {
        bool exists = false;
        bool readable = true;
        QByteArray bytes;
        QString error;
        bool operator==(const DiskContent&) const = default;
    };

    struct Parsed;
    static Parsed parse(const DiskContent& content);

    void set(const QString& key, const QJsonValue& value);
    void load();
    void keepAside(const QString& reason);
    void save();
    bool write();
    DiskContent readDisk() const;
    DefaultsReload takeIn(const DiskContent& content);
    void remember(const DefaultsReload& result);

    QString path_;
    QJsonObject values_;
    bool lastSaveOk_ = true;

    // The file as the store last read or wrote it, and the values it held
    // then (what it held before it broke, while it does not parse).
    DiskContent disk_;
    QJsonObject diskValues_;
    // The file cannot be read; nothing is written until it can.
    bool broken_ = false;
    // Keys set or removed in memory and not written yet.
    QSet<QString> heldKeys_;
    QSet<QString> markers_;
    // What writes took in from the file, told by the next reload.
    std::optional<DefaultsReload> untold_;
};

}  // namespace tesk
