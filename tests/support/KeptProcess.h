#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tesk::test {

// Starts `program` in `environment` and keeps it in `kept`, whose owner ends
// it. One that failed to start is kept too, for the caller to ask why.
inline QProcess* startKept(std::vector<std::unique_ptr<QProcess>>& kept,
                           const QProcessEnvironment& environment, const QString& program,
                           const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->start(program, arguments);
    process->waitForStarted(5000);
    kept.push_back(std::move(process));
    return kept.back().get();
}

}  // namespace tesk::test
