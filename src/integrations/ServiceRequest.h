#pragma once

#include "platform/ProviderHTTP.h"

#include <QString>

namespace tesk {

// Sends `request` and reads the answer as JSON of any kind. A status outside
// 200..299 fails with the service's own text, else "<service> error
// <status>" (for example "Stripe error 401"); an answer that is empty, cut
// short or not JSON fails with WebError::Kind::notJson.
JsonResult serviceJson(const HttpRequest& request, const HttpOptions& options,
                       const QString& service);

// `text` percent-encoded as one path segment or one query value: every
// character but letters, digits and "-._~" is escaped.
QString encodedPiece(const QString& text);

}  // namespace tesk
