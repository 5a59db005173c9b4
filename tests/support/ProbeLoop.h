#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace tesk::test {

// The main loop of a probe program driven by a test: each line read on
// standard input is handed to `handle`, whose answer goes out as one line on
// standard output. Ends when standard input closes; returns the exit code.
int runProbeLoop(const std::function<QByteArray(const QString&)>& handle);

}  // namespace tesk::test
