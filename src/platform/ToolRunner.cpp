#include "platform/ToolRunner.h"

#include <QProcess>

namespace tesk {

ToolRun ProcessToolRunner::run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs_))
        return {};
    if (!process.waitForFinished(timeoutMs_)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    ToolRun run;
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput();
    return run;
}

QStringList outputLines(const ToolRun& run) {
    QStringList lines;
    for (const QByteArray& line : run.output.split('\n'))
        lines << QString::fromUtf8(line).trimmed();
    return lines;
}

QString trimmedOutput(const ToolRun& run) {
    return QString::fromUtf8(run.output).trimmed();
}

QString outputValue(const ToolRun& run) {
    QByteArray value = run.output;
    if (value.endsWith('\n'))
        value.chop(1);
    return QString::fromUtf8(value);
}

}  // namespace tesk
