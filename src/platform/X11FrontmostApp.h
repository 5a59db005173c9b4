#pragma once

#include "platform/DesktopEntryIndex.h"
#include "seams/FrontmostAppSource.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
struct xcb_connection_t;

namespace tesk {

// The application in front, from the window manager's _NET_ACTIVE_WINDOW, on
// its own X connection. A change of that property is the activation event.
// Each window's identity is read once and kept until the window changes its
// class or application hints, or is destroyed.
class X11FrontmostApp final : public FrontmostAppSource {
public:
    // An empty `displayName` means $DISPLAY.
    explicit X11FrontmostApp(DesktopEntryIndex index, const QString& displayName = {});
    ~X11FrontmostApp() override;
    X11FrontmostApp(const X11FrontmostApp&) = delete;
    X11FrontmostApp& operator=(const X11FrontmostApp&) = delete;

    bool isAvailable() const;

    // Called on the main thread each time another window becomes active, with
    // its application's identifier.
    void setActivationCallback(ActivationCallback callback) override {
        onActivation_ = std::move(callback);
    }

    std::optional<FrontmostApp> frontmost() override;

private:
    using Window = std::uint32_t;

    void connectToDisplay(const QString& displayName);
    void disconnect();
    void readEvents();
    // One event as the server sent it.
    void handle(const std::uint8_t* event);
    void activeWindowChanged();
    Window readActiveWindow();
    std::optional<FrontmostApp> identityOf(Window window);
    WindowIdentity readIdentity(Window window, bool& watched);
    bool isConnected() const;

    DesktopEntryIndex index_;
    xcb_connection_t* connection_ = nullptr;
    Window root_ = 0;
    std::uint32_t activeAtom_ = 0;
    std::uint32_t gtkIdAtom_ = 0;
    std::uint32_t kdeFileAtom_ = 0;
    std::uint32_t pidAtom_ = 0;
    std::uint32_t utf8Atom_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    QHash<Window, std::optional<FrontmostApp>> identities_;
    Window lastActivated_ = 0;
    std::vector<QString> pendingActivations_;
    ActivationCallback onActivation_;
    QString hostName_;
    bool toldLost_ = false;
};

}  // namespace tesk
