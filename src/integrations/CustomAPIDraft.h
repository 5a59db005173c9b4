#pragma once

#include "integrations/CurlCommand.h"
#include "integrations/CustomAPIConfig.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tesk {

// An endpoint described in words, as on a command line: either a pasted curl
// command or an address with "Name: value" header lines, and fields written
// "Label=path" (or just "path", labelled after its last key).
struct EndpointArguments {
    QString name;
    std::optional<QString> curl;
    std::optional<QString> url;
    QStringList headers;
    QStringList fields;
};

struct EndpointBuild {
    std::optional<CustomAPIConfig> config;
    std::optional<QString> error;
};

// A new endpoint with new ids, or the first reason it cannot be made.
EndpointBuild buildEndpoint(const EndpointArguments& arguments);

// A successful import sets the address, and the headers when it found any;
// the endpoint's other headers stay when it found none.
void applyCurlImport(CustomAPIConfig& config, const CurlImport& import);

// The caption a new field gets from its path: the last key that is not an
// index, underscores as spaces, each word capitalised ("data.0.total_revenue"
// gives "Total Revenue"); "Value" when there is none.
QString fieldLabel(const QString& path);

// Why the endpoint cannot be saved yet: no name, an address that cannot be
// called, or no field.
std::optional<QString> saveProblem(const CustomAPIConfig& config);

}  // namespace tesk
