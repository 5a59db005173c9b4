#pragma once

#include <QString>
#include <QStringList>

namespace tesk {

struct CommandLine {
    enum class Action { run, help, version, error };
    Action action = Action::run;
    QString output;  // help or version text, or the error
};

// Parses the arguments (the program name first) without needing a display.
CommandLine parseCommandLine(const QStringList& arguments);

}  // namespace tesk
