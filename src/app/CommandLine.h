#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace tesk {

struct CommandLine {
    enum class Action { run, help, version, snapshot, render, error };
    Action action = Action::run;
    QString output;     // help or version text, or the error
    bool json = false;  // snapshot: JSON instead of the summary
    // render: the PNG file (absolute), its size in points (empty: the
    // screen's) and its device pixels per point.
    QString renderPath;
    QSize renderSize;
    double renderScale = 1;
};

// Parses the arguments (the program name first) without needing a display.
CommandLine parseCommandLine(const QStringList& arguments);

}  // namespace tesk
