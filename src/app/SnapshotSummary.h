#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace tesk {

// The snapshot in the running instance's answer; none when the answer is not
// a JSON object.
std::optional<QJsonObject> snapshotFromReply(const QString& reply);

// The figures a person or a status bar wants, one per line.
QString snapshotSummary(const QJsonObject& snapshot);

}  // namespace tesk
