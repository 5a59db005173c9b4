/*
 * Keeps one draft per endpoint id in an ordered map: keep replaces any earlier draft with that id,
 * and draft returns a copy or nothing.
 */
#include "settings/EndpointDrafts.h"

namespace tesk {

std::optional<EndpointDrafts::Draft> EndpointDrafts::draft(const QUuid& id) const {
    const auto found = drafts_.find(id);
    if (found == drafts_.end())
        return std::nullopt;
    return found->second;
}

void EndpointDrafts::keep(const Draft& draft) {
    drafts_[draft.config.id] = draft;
}

void EndpointDrafts::forget(const QUuid& id) {
    drafts_.erase(id);
}

}  // namespace tesk
