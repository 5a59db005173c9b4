#pragma once

// The libcurl side of ProviderHTTP, apart from how answers are read, so that
// the reading can be exercised without a network.

#include "platform/ProviderHTTP.h"

#include <optional>

namespace tesk::ProviderHTTP {

// One request as send() makes it, without its line in the log.
HttpResponse exchange(const HttpRequest& request, const HttpOptions& options);

// The debug line of a finished request: method, server and path, outcome.
void logRequest(const HttpRequest& request, const HttpOptions& options,
                const std::optional<WebError>& error, long status);

// The defaults first, then the caller's headers; a later name replaces an
// earlier one in place.
HttpHeaders mergedHeaders(const HttpHeaders& defaults, const HttpHeaders& given);

}  // namespace tesk::ProviderHTTP
