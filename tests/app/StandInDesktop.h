#pragma once

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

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

// What the X server shows on its whole screen.
QImage screenImage(const QString& display);

// xfdesktop itself, drawing the icons of `home`'s desktop on the picture
// xfconf names, for as long as the object lives.
class RealXfdesktop {
public:
    explicit RealXfdesktop(QProcessEnvironment env);
    ~RealXfdesktop();
    RealXfdesktop(const RealXfdesktop&) = delete;
    RealXfdesktop& operator=(const RealXfdesktop&) = delete;

    bool isRunning() const { return process_.state() == QProcess::Running; }
    QString errorText();

private:
    QProcess process_;
};

}  // namespace tesk::test
