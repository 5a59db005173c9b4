#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <map>
#include <unordered_map>
#include <vector>

union _XEvent;

namespace tesk {

class X11Connection;

// Which windows lie lowest: the wallpaper, and above it the pet.
enum class StackLayer { wallpaper, pet };

// Keeps override-redirect windows of ours at the bottom of the stack, right
// above the highest desktop-type window (_NET_WM_WINDOW_TYPE_DESKTOP: the
// icon managers), layer by layer. Every change of the stack is checked, and
// our windows are put back when anything else came below or between them.
class X11Stacking : public QObject {
    Q_OBJECT
public:
    explicit X11Stacking(X11Connection& connection, QObject* parent = nullptr);
    ~X11Stacking() override;

    // Empties the window's input region, so every click, drag and scroll
    // reaches what lies beneath. False when the server cannot do that.
    bool makeClickThrough(unsigned long window);

    // The windows of one layer, bottom to top; they replace the layer's
    // earlier ones. They are put in place at once.
    void setWindows(StackLayer layer, std::vector<unsigned long> bottomToTop);

    // Puts our windows in place when they are not.
    void enforce();

private:
    void onEvent(const _XEvent& event);
    void scheduleCheck();
    std::vector<unsigned long> ours() const;
    std::vector<unsigned long> rootChildren();
    unsigned long highestDesktopWindow(const std::vector<unsigned long>& children,
                                       const std::vector<unsigned long>& ours);
    bool isDesktopType(unsigned long window);
    unsigned long topLevelOf(unsigned long window);
    const std::vector<unsigned long>& clients();
    void restack(const std::vector<unsigned long>& ours, unsigned long below);
    bool mayRestack();

    X11Connection& connection_;
    int subscription_ = 0;
    std::map<StackLayer, std::vector<unsigned long>> layers_;
    QTimer check_;
    bool hasInputShapes_ = false;

    // What the server told us, so that moves and repeated checks cost no
    // round trips: window types, the top-level frames of clients, each
    // root child's sibling below, and the window manager's client list.
    std::unordered_map<unsigned long, bool> desktopType_;
    std::unordered_map<unsigned long, unsigned long> topLevel_;
    std::unordered_map<unsigned long, unsigned long> lastBelow_;
    std::vector<unsigned long> clients_;
    bool clientsKnown_ = false;

    // Another program that insists on the bottom would make us fight it.
    QElapsedTimer restackWindow_;
    int restacksInWindow_ = 0;
    bool fighting_ = false;
    bool toldFight_ = false;
};

}  // namespace tesk
