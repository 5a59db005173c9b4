#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

struct wl_display;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

namespace tesk::test {

// A pointer device the test adds to a wlroots compositor's seat (a headless
// one has none), moved to points of the output layout and clicked.
class VirtualPointer {
public:
    VirtualPointer(const QString& socket, QSize layout);
    ~VirtualPointer();

    bool isReady() const { return pointer_ != nullptr; }
    // Each returns once the compositor has handled it.
    void moveTo(QPoint point);
    void click();

private:
    void frameAndWait();

    QSize layout_;
    wl_display* display_ = nullptr;
    zwlr_virtual_pointer_manager_v1* manager_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    unsigned time_ = 0;
};

}  // namespace tesk::test
