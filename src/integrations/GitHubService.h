#pragma once

#include "integrations/IntegrationEndpoints.h"
#include "model/IntegrationRecords.h"
#include "platform/ProviderHTTP.h"
#include "seams/Clock.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace tesk {

// One read of a GitHub user's numbers: the record, and why it failed. On
// failure the record's `error` is the error's text and `updated` is absent.
struct GitHubFetch {
    GitHubStats stats;
    std::optional<WebError> error;
};

// A contribution calendar, or why there is none. Without a token there is
// neither: GitHub shows the calendar to signed-in requests only.
struct ContributionFetch {
    std::optional<ContributionGraph> graph;
    std::optional<WebError> error;
};

namespace GitHubService {

// At most this many pages of 100 repositories are summed for the stars.
inline constexpr int maxRepositoryPages = 3;

// A GitHub login: letters, digits and hyphens, not starting with a hyphen,
// at most 39 characters.
bool isUserName(const QString& name);

// The public numbers of `username` ("<gitHub>/users/<name>", its owned
// repositories' stars, its open pull requests), read with `token` when it is
// not empty. Private repositories count only when the token is the user's
// own. A name that is no login fails before any request; any failed request
// fails the whole read. Blocks its thread: call it on a worker thread.
GitHubFetch fetch(const IntegrationEndpoints& endpoints, const QString& username,
                  const QString& token, const HttpOptions& options, const Clock& clock);

// The contribution calendar of `username` over `layout`'s span, from the
// GraphQL API ("<gitHubGraphQL>/graphql"), every year from 1 January in the
// clock's time zone; the current one up to now. Blocks its thread.
ContributionFetch fetchContributions(const IntegrationEndpoints& endpoints, const QString& username,
                                     const QString& token, ContributionLayout layout,
                                     const HttpOptions& options, const Clock& clock);

// The layout stored as "m3", "m6", "y1" … "y4"; any other text is y1.
ContributionLayout contributionLayoutFrom(const QString& raw);

// The GraphQL query of the years `layout` shows, the newest (aliased "y0")
// first.
QString contributionQuery(ContributionLayout layout, const QDateTime& now);

// The graph in a GraphQL answer to contributionQuery(layout, now of
// `currentYear`); none when the answer holds no user.
std::optional<ContributionGraph> contributionGraph(const nlohmann::json& answer,
                                                   ContributionLayout layout, int currentYear);

// 0 to 4 of GitHub's "NONE", "FIRST_QUARTILE" … "FOURTH_QUARTILE".
int contributionLevel(const QString& quartile);

}  // namespace GitHubService

}  // namespace tesk
