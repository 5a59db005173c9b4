#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace tesk {

// The per-user typed key-value store: one JSON object in a file, one member
// per key. Booleans, integers, doubles and texts are JSON values of those
// types; a "data" value (lists and maps) is the JSON array or object itself,
// so the file stays readable and editable by hand.
//
// Reads are typed: a key that is missing or holds another type reads as
// nullopt, and the caller falls back to its default. Every write replaces one
// member and saves the whole file atomically; members the program cannot
// read are kept as they are.
//
// A file that does not parse is renamed to "<file>.bad-<yyyyMMdd-HHmmss>"
// (never overwritten), one "[Vimo] " line is logged, and the store starts
// empty.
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

    void setBool(const QString& key, bool value);
    void setInt(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setData(const QString& key, const QJsonValue& arrayOrObject);
    void remove(const QString& key);

    // False after a write could not be saved (the in-memory value is kept;
    // the failure is logged once per run of failures).
    bool lastSaveSucceeded() const { return lastSaveOk_; }

private:
    void set(const QString& key, const QJsonValue& value);
    void load();
    void keepAside(const QString& reason);
    void save();

    QString path_;
    QJsonObject values_;
    bool lastSaveOk_ = true;
    // Set when an unreadable file could not be moved out of the way: saving
    // would then overwrite it, so nothing is saved during this run.
    bool saveBlocked_ = false;
};

}  // namespace tesk
