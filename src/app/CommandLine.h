#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace tesk {

struct CommandLine {
    enum class Action { run, help, version, snapshot, error };
    Action action = Action::run;
    QString output;     // help or version text, or the error
    bool json = false;  // snapshot: JSON instead of the summary
};

// Parses the arguments (the program name first) without needing a display.
CommandLine parseCommandLine(const QStringList& arguments);

}  // namespace tesk
