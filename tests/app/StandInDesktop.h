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

// A desktop's own program that draws its picture and the icons of the home
// folder's desktop (xfdesktop, pcmanfm --desktop), for as long as the object
// lives.
class DesktopProgram {
public:
    DesktopProgram(const QString& program, const QStringList& arguments, QProcessEnvironment env);
    ~DesktopProgram();
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;

    bool isRunning() const { return process_.state() == QProcess::Running; }
    QString errorText();

private:
    QProcess process_;
};

}  // namespace tesk::test
