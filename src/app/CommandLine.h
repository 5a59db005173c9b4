#pragma once

#include "integrations/CustomAPIDraft.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace tesk {

struct CommandLine {
    enum class Action { run, help, version, snapshot, render, connections, endpoints, error };
    enum class ConnectionsVerb { list, add, remove };
    enum class EndpointsVerb { list, add, test, remove };
    Action action = Action::run;
    QString output;     // help or version text, or the error
    bool json = false;  // snapshot: JSON instead of the summary
    // run: "x11" or "wayland" to draw the desktop that way; empty to choose.
    QString platform;
    // render: the PNG file (absolute), its size in points (empty: the
    // screen's) and its device pixels per point.
    QString renderPath;
    QSize renderSize;
    double renderScale = 1;
    // connections: what to do; for add the provider and the optional name
    // and second field, for remove the connection's id.
    ConnectionsVerb connectionsVerb = ConnectionsVerb::list;
    QString provider;
    QString connectionName;
    std::optional<QString> extra;
    QUuid connectionId;
    // endpoints: what to do; for add the endpoint as written, for test and
    // remove the endpoint's id.
    EndpointsVerb endpointsVerb = EndpointsVerb::list;
    EndpointArguments endpoint;
    QUuid endpointId;
};

// Parses the arguments (the program name first) without needing a display.
CommandLine parseCommandLine(const QStringList& arguments);

}  // namespace tesk
