#pragma once

#include <QString>

namespace tesk {

// A message to the user in the desktop's notification bubbles. Showing it
// never blocks; a desktop without notifications drops it.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // `body` is plain text.
    virtual void notify(const QString& summary, const QString& body) = 0;
};

}  // namespace tesk
