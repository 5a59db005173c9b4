/*
 * Drives a probe program over its pipes. readLineOf waits for one output line against a deadline,
 * and ProbeProcess writes a command line and reads the single reply, keeping only replies that
 * begin with OK. Standard error is forwarded, so the probe's own messages reach the test's output.
 */
#include "support/ProbeProcess.h"

#include <QDeadlineTimer>
#include <QJsonDocument>

namespace tesk::test {

QString readLineOf(QProcess& process, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!process.canReadLine() && !deadline.hasExpired()) {
        // The max with 1 keeps the wait bounded, since a remainingTime of -1 passed through would
        // mean waiting without end.
        process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        if (process.state() == QProcess::NotRunning)
            break;
    }
    return QString::fromLocal8Bit(process.readLine()).trimmed();
}

ProbeProcess::ProbeProcess(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment) {
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program, arguments);
    process_.waitForStarted(5000);
}

ProbeProcess::~ProbeProcess() {
    // Closing stdin ends the probe's runProbeLoop, so it normally exits by itself before the kill
    // fallback.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

QJsonObject ProbeProcess::state() {
    const auto answer = ask(QStringLiteral("state"));
    return answer ? QJsonDocument::fromJson(*answer).object() : QJsonObject{};
}

std::optional<QByteArray> ProbeProcess::ask(const QString& command) {
    if (!isRunning())
        return std::nullopt;
    process_.write(command.toUtf8() + '\n');
    process_.waitForBytesWritten(2000);
    QDeadlineTimer deadline(10000);
    while (!process_.canReadLine() && !deadline.hasExpired() && isRunning())
        process_.waitForReadyRead(50);
    if (!process_.canReadLine())
        return std::nullopt;
    const QByteArray answer = process_.readLine().trimmed();
    if (!answer.startsWith("OK"))
        return std::nullopt;
    // mid(3) skips "OK" and the space after it, so "OK {"a":1}" yields {"a":1} and a bare "OK"
    // yields an empty array.
    return answer.mid(3);
}

}  // namespace tesk::test
