#pragma once

#include "support/Eventually.h"

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct _XDisplay;

namespace tesk::test {

// A private X server for one test, of any size (two monitors need a wide
// one): Xvfb, and on request openbox as the window manager and picom as the
// compositor. The test looks at the server through a connection of its own.
// Everything ends with the object.
class TestDisplay {
public:
    struct Options {
        QSize size{1280, 800};
        bool windowManager = true;
        bool compositor = false;
    };
    explicit TestDisplay(Options options);
    ~TestDisplay();

    bool isReady() const { return x_ != nullptr; }
    const QString& name() const { return name_; }
    _XDisplay* x() const { return x_; }
    unsigned long root() const;

    // For programs started on this display; Qt programs use X11. `extra`
    // variables are added.
    QProcessEnvironment environment(const std::map<QString, QString>& extra = {}) const;
    // Runs a tool (xdotool, xrandr) to its end; true when it succeeded.
    bool run(const QString& program, const QStringList& arguments);

    bool startCompositor();
    void stopCompositor();

private:
    QProcess* spawn(const QString& program, const QStringList& arguments);

    std::vector<std::unique_ptr<QProcess>> processes_;
    QProcess* compositor_ = nullptr;
    QString name_;
    _XDisplay* x_ = nullptr;
};

// What the test reads of the X server.
struct WindowFacts {
    bool viewable = false;
    bool overrideRedirect = false;
    int depth = 0;
    QRect geometry;  // on the root window, border included
};
std::optional<WindowFacts> factsOf(_XDisplay* x, unsigned long window);
std::vector<unsigned long> stackBottomToTop(_XDisplay* x);
// The child of the root window that holds `window` (its frame, when managed).
unsigned long topLevelOf(_XDisplay* x, unsigned long window);
// Rectangles of the window's input region.
int inputRectangles(_XDisplay* x, unsigned long window);
std::vector<unsigned long> clientList(_XDisplay* x);
unsigned long activeWindow(_XDisplay* x);
unsigned long focusWindow(_XDisplay* x);
// The colour on screen at a point of the root window.
QColor pixelAt(_XDisplay* x, int px, int py);
// What the screen shows in `area` of the root window (32-bit pixels); null
// where the server keeps pixels of another size.
QImage screenArea(_XDisplay* x, const QRect& area);

// A window of the test's own, listening to button presses.
enum class WindowKind { normal, desktop, dockAtTop };
unsigned long makeWindow(_XDisplay* x, WindowKind kind, const QRect& geometry, int strutHeight = 0);
bool receivedButtonPress(_XDisplay* x, unsigned long window);

// Sets the desktop picture the way wallpaper setters do (_XROOTPMAP_ID): one
// colour, or another one on the right half of the screen.
void setRootPicture(_XDisplay* x, const QColor& color,
                    const std::optional<QColor>& rightHalf = std::nullopt);

// Writes a CARDINAL property of the root window, as a window manager would.
void setRootCardinal(_XDisplay* x, const char* property, unsigned long value);

// Gives the RandR output `output` an EDID property, as a monitor would.
bool setOutputEdid(_XDisplay* x, const QString& output, const QByteArray& edid);

}  // namespace tesk::test
