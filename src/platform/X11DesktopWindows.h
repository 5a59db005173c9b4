#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

namespace tesk {

class X11Connection;

// The WM_CLASS class of each window of type _NET_WM_WINDOW_TYPE_DESKTOP, once
// each: the programs that draw the desktop and its icons (xfdesktop, caja,
// pcmanfm...). Looks at the windows the window manager lists, and without
// such a list at the children of the root window. None without a display.
QStringList desktopWindowClasses(X11Connection& connection);

// Tells when the programs that draw the desktop change: a desktop window of
// a new class appears, or the last one of a class goes (a file manager that
// starts after Tesk at login, or quits). Looked at a second after windows
// were mapped, unmapped or destroyed, or the window manager's list changed.
class X11DesktopWindowWatch : public QObject {
    Q_OBJECT
public:
    explicit X11DesktopWindowWatch(X11Connection& connection, QObject* parent = nullptr);
    ~X11DesktopWindowWatch() override;

    // Sorted, as last looked at.
    const QStringList& classes() const { return classes_; }

signals:
    void changed(const QStringList& classes);

private:
    void look();

    X11Connection& connection_;
    int subscription_ = 0;
    QTimer settle_;
    QStringList classes_;
};

}  // namespace tesk
