#include "platform/DefaultsStore.h"

#include "platform/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <cmath>

namespace tesk {

namespace {

// Renames `path` to the first free "<path>.bad-<time>[-n]" and returns the
// new name, or an empty string when it could not be moved.
QString moveAside(const QString& path) {
    const QString base = path + QStringLiteral(".bad-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString candidate =
            attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        if (QFileInfo::exists(candidate))
            continue;
        // QFile::rename never replaces an existing file.
        if (QFile::rename(path, candidate))
            return candidate;
        if (!QFileInfo::exists(candidate))
            return {};
    }
    return {};
}

}  // namespace

DefaultsStore::DefaultsStore(QString filePath) : path_(std::move(filePath)) {
    load();
}

void DefaultsStore::load() {
    QFile file(path_);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        keepAside(file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        keepAside(QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset));
        return;
    }
    if (!document.isObject()) {
        keepAside(QStringLiteral("the top level is not an object"));
        return;
    }
    values_ = document.object();
}

void DefaultsStore::keepAside(const QString& reason) {
    const QString newName = moveAside(path_);
    if (newName.isEmpty()) {
        saveBlocked_ = true;
        logLine(platformLog(),
                QStringLiteral("defaults file %1 could not be read (%2) nor moved aside; "
                               "starting from defaults and saving nothing")
                    .arg(path_, reason));
        return;
    }
    logLine(platformLog(),
            QStringLiteral("defaults file %1 could not be read (%2); kept aside as %3, "
                           "starting from defaults")
                .arg(path_, reason, newName));
}

bool DefaultsStore::contains(const QString& key) const {
    return values_.contains(key);
}

std::optional<bool> DefaultsStore::boolValue(const QString& key) const {
    const QJsonValue value = values_.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<qint64> DefaultsStore::intValue(const QString& key) const {
    const QJsonValue value = values_.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 2^63 is exactly representable; every double below it fits in qint64.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(number) || std::trunc(number) != number)
        return std::nullopt;
    if (number < -limit || number >= limit)
        return std::nullopt;
    // Integers parsed from the file keep all 64 bits; toInteger returns them exactly.
    return value.toInteger(static_cast<qint64>(number));
}

std::optional<double> DefaultsStore::doubleValue(const QString& key) const {
    const QJsonValue value = values_.value(key);
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

std::optional<QString> DefaultsStore::stringValue(const QString& key) const {
    const QJsonValue value = values_.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QJsonValue> DefaultsStore::dataValue(const QString& key) const {
    const QJsonValue value = values_.value(key);
    if (!value.isArray() && !value.isObject())
        return std::nullopt;
    return value;
}

void DefaultsStore::setBool(const QString& key, bool value) {
    set(key, QJsonValue(value));
}
void DefaultsStore::setInt(const QString& key, qint64 value) {
    set(key, QJsonValue(value));
}
void DefaultsStore::setDouble(const QString& key, double value) {
    set(key, QJsonValue(value));
}
void DefaultsStore::setString(const QString& key, const QString& value) {
    set(key, QJsonValue(value));
}
void DefaultsStore::setData(const QString& key, const QJsonValue& arrayOrObject) {
    set(key, arrayOrObject);
}

void DefaultsStore::remove(const QString& key) {
    if (!values_.contains(key))
        return;
    values_.remove(key);
    save();
}

void DefaultsStore::set(const QString& key, const QJsonValue& value) {
    values_.insert(key, value);
    save();
}

void DefaultsStore::save() {
    if (saveBlocked_) {
        lastSaveOk_ = false;
        return;
    }
    QString failure;
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder)) {
        failure = QStringLiteral("cannot create the folder %1").arg(folder);
    } else {
        QSaveFile file(path_);
        if (!file.open(QIODevice::WriteOnly)) {
            failure = file.errorString();
        } else {
            file.write(QJsonDocument(values_).toJson(QJsonDocument::Indented));
            if (!file.commit())
                failure = file.errorString();
        }
    }
    if (failure.isEmpty()) {
        lastSaveOk_ = true;
        return;
    }
    if (lastSaveOk_) {
        logLine(platformLog(),
                QStringLiteral("defaults file %1 could not be saved (%2)").arg(path_, failure));
    }
    lastSaveOk_ = false;
}

}  // namespace tesk
