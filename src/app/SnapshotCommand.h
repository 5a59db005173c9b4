#pragma once

#include <QJsonObject>
#include <QString>

namespace tesk {

// `tesk snapshot [--json]`: the running instance's snapshot, asked over the
// session bus; without one, this machine sampled once (said on stderr).
int runSnapshotCommand(bool json);

// The figures a person or a status bar wants, one per line.
QString snapshotSummary(const QJsonObject& snapshot);

}  // namespace tesk
