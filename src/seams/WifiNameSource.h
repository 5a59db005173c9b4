#pragma once

#include <QString>
#include <optional>

namespace tesk {

class WifiNameSource {
public:
    virtual ~WifiNameSource() = default;
    // The network name of the active Wi-Fi connection; nullopt when there is
    // none or it cannot be told. Called every few seconds: must be cheap.
    virtual std::optional<QString> currentSsid() = 0;
};

}  // namespace tesk
