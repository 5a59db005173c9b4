#pragma once

#include "integrations/CustomAPIConfig.h"

#include <QString>
#include <QUuid>
#include <map>
#include <optional>

namespace tesk {

// The custom endpoints being edited and not yet saved, with the cURL command
// half pasted, kept while Tesk runs so that closing the settings window loses
// nothing. Header values may be secrets: these stay in memory, never written
// anywhere.
class EndpointDrafts {
public:
    struct Draft {
        CustomAPIConfig config;
        QString curlText;
    };

    std::optional<Draft> draft(const QUuid& id) const;
    void keep(const Draft& draft);
    // Forgets the draft, and the open editor when it was this one.
    void forget(const QUuid& id);

    // The endpoint whose editor was open when the window last closed.
    std::optional<QUuid> openEditor() const { return open_; }
    void setOpenEditor(const std::optional<QUuid>& id) { open_ = id; }

private:
    std::map<QUuid, Draft> drafts_;
    std::optional<QUuid> open_;
};

}  // namespace tesk
