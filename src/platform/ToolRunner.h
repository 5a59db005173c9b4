#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tesk {

// The outcome of one run of an external program.
struct ToolRun {
    bool finished = false;  // started and exited by itself within the time limit
    int exitCode = -1;
    QByteArray output;  // standard output

    bool succeeded() const { return finished && exitCode == 0; }
};

// Runs a program with a list of arguments, never through a shell, and waits.
class ToolRunner {
public:
    virtual ~ToolRunner() = default;
    virtual ToolRun run(const QString& program, const QStringList& arguments) = 0;
};

class ProcessToolRunner final : public ToolRunner {
public:
    explicit ProcessToolRunner(int timeoutMs = 5000) : timeoutMs_(timeoutMs) {}
    // A program that does not exit in time is killed and counts as not finished.
    ToolRun run(const QString& program, const QStringList& arguments) override;

private:
    int timeoutMs_;
};

// The lines of the output, each trimmed.
QStringList outputLines(const ToolRun& run);
QString trimmedOutput(const ToolRun& run);
// The output as one value: only the line end the tool adds is dropped, so a
// value may keep its own spaces.
QString outputValue(const ToolRun& run);

}  // namespace tesk
