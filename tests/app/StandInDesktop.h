#pragma once

#include <QSize>
#include <QString>

struct _XDisplay;

namespace tesk::test {

// A stand-in for the program that draws a desktop's icons: a window of the
// desktop type with that program's class, covering the screen, for as long
// as the object lives.
class StandInDesktop {
public:
    StandInDesktop(const QString& display, const QString& instance, const QString& windowClass);
    ~StandInDesktop();
    StandInDesktop(const StandInDesktop&) = delete;
    StandInDesktop& operator=(const StandInDesktop&) = delete;

    // Whether the window manager lists the window among the ones it manages.
    bool isListed() const;
    QSize screenSize() const;

private:
    _XDisplay* x_ = nullptr;
    unsigned long window_ = 0;
};

}  // namespace tesk::test
