#pragma once

#include "model/WidgetKind.h"

#include <QListWidget>
#include <vector>

namespace tesk {

// The editor's rows, one per widget, each with its symbol, title and a drag
// handle. A row is moved by dragging it with the mouse (a line shows where it
// will land) or, on the current row, with Alt+Up and Alt+Down. The list only
// asks for moves; whoever owns the order applies them and calls `showKinds`.
class WidgetOrderList : public QListWidget {
    Q_OBJECT
public:
    explicit WidgetOrderList(QWidget* parent = nullptr);

    // Lists `kinds`, keeping the current row on the same widget where it stays.
    void showKinds(const std::vector<WidgetKind>& kinds);
    const std::vector<WidgetKind>& kinds() const { return kinds_; }
    // The destination, 0 to count(), of a drop at `y` in the viewport.
    int dropDestination(int y) const;
    // -1 while no drag is under way.
    int dragDestination() const { return dragging_ ? destination_ : -1; }

    // Asks to move the current row one place up (-1) or down (+1).
    void moveCurrent(int step);

signals:
    // Move the rows at `rows` before the row at `destination` (count() = the end).
    void moveRequested(const std::vector<int>& rows, int destination);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<WidgetKind> kinds_;
    int pressedRow_ = -1;
    QPoint pressedAt_;
    bool dragging_ = false;
    int destination_ = -1;
};

}  // namespace tesk
