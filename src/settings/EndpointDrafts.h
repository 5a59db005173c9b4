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
    void forget(const QUuid& id);

private:
    std::map<QUuid, Draft> drafts_;
};

}  // namespace tesk
