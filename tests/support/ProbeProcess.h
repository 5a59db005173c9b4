#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

namespace tesk::test {

// The next line `process` writes, trimmed; empty when none comes within
// `timeoutMs` or the process ends first.
QString readLineOf(QProcess& process, int timeoutMs);

// A probe program (see ProbeLoop.h) run by a test, answering one command at
// a time: "OK" and perhaps a JSON object, or "ERR ...".
class ProbeProcess {
public:
    ProbeProcess(const QString& program, const QStringList& arguments,
                 const QProcessEnvironment& environment);
    ~ProbeProcess();

    bool isRunning() const { return process_.state() == QProcess::Running; }
    // True when the probe answered OK.
    bool send(const QString& command) { return ask(command).has_value(); }
    // The answer to "state"; empty when there was none.
    QJsonObject state();
    // What follows "OK " in the answer to `command`.
    std::optional<QByteArray> ask(const QString& command);

private:
    QProcess process_;
};

}  // namespace tesk::test
