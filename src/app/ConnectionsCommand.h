#pragma once

#include "app/CommandLine.h"
#include "integrations/IntegrationsStore.h"
#include "model/AppState.h"

#include <QJsonObject>

namespace tesk {

// `tesk connections [add PROVIDER ... | remove ID]`: lists, adds or removes
// web-service connections in the defaults file and the system keyring, then
// tells a running Tesk to read them anew. A key is read from standard input
// (without echo on a terminal) and never printed. 0 when done; 1 with a
// message on stderr when it could not be.
int runConnectionsCommand(const CommandLine& command);

// What last went wrong for each connection, by its stored id: the keyring's
// refusal in this run, else the error of its last fetch.
QJsonObject connectionErrors(const AppState& state, const IntegrationsStore& store);

}  // namespace tesk
