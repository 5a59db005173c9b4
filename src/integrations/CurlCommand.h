#pragma once

#include "integrations/CustomAPIService.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tesk {

// What a pasted cURL command asks for: the address and the headers in
// command order, or why it cannot be imported (then nothing else is set).
struct CurlImport {
    QString url;
    std::vector<HeaderField> headers;
    std::optional<QString> error;
    friend bool operator==(const CurlImport&, const CurlImport&) = default;
};

namespace CustomAPIService {

// The words of a command as a POSIX shell splits them: single and double
// quotes, $'…' quotes, backslash escapes and backslash-newline joins. A copy
// for the Windows command prompt (^" quotes, ^ at line ends) is read by its
// own rules.
QStringList tokenizeCurl(const QString& text);

// Reads a curl command as copied from a browser's developer tools or an API's
// documentation. Besides the address and -H headers it takes -u (a Basic
// authorization header), -b (a Cookie header), -A, -e, --oauth2-bearer, and
// -d data when -G sends it in the query; options that only shape curl's own
// output are passed over. A command that would call other than one GET of
// one http(s) address, or that holds anything Tesk cannot repeat (a body, a
// file, a shell variable, an unknown option, a header that cannot be sent),
// gives the reason instead.
CurlImport parseCurl(const QString& text);

}  // namespace CustomAPIService

}  // namespace tesk
