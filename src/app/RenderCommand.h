#pragma once

#include <QSize>
#include <QString>

namespace tesk {

class Runtime;
struct WallpaperSources;

struct RenderRequest {
    QString outputPath;  // absolute
    QSize size;          // logical points; empty means the primary screen's
    double scale = 1;    // device pixels per point
};

// `tesk render`: the running instance draws its own wallpaper into the file
// (asked over the session bus); without one, this machine is sampled once and
// drawn here. Returns the exit code.
int runRenderCommand(RenderRequest request);

// Draws `runtime`'s snapshot into `request.outputPath`; the error for the user
// when it cannot.
QString renderToFile(Runtime& runtime, const RenderRequest& request);

}  // namespace tesk
