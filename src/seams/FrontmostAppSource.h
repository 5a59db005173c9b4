#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace tesk {

struct FrontmostApp {
    QString bundleID;  // desktop-file id, else WM_CLASS, else the process name
    QString name;      // display name; may be empty
    std::optional<QString> iconPath;
};

class FrontmostAppSource {
public:
    virtual ~FrontmostAppSource() = default;
    // The application in front now; nullopt when none can be told.
    virtual std::optional<FrontmostApp> frontmost() = 0;
    // Called on the main thread with the identifier of each application that
    // becomes active, where the platform tells activations apart.
    using ActivationCallback = std::function<void(const QString& bundleID)>;
    virtual void setActivationCallback(ActivationCallback) {}
};

}  // namespace tesk
