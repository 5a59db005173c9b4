#pragma once

#include "seams/WindowPicture.h"
#include "seams/WindowPixels.h"

#include <cstdint>
#include <memory>

namespace tesk {

// Pixels sent to a window of the toolkit's own X connection, when the
// toolkit draws through X11 and the server lays pixels out as we do (32 bits
// a pixel, least significant byte first, depth 24 or 32); null otherwise.
// What nobody drew of a `translucent` window is clear. xcb serializes the
// requests of threads sharing the connection.
std::unique_ptr<WindowPixels> toolkitWindowPixels(std::uintptr_t window, bool translucent);

// The picture of such a window kept in a pixmap of the server that is the
// window's background; null where toolkitWindowPixels() would be.
std::unique_ptr<WindowPicture> toolkitWindowPicture(std::uintptr_t window);

}  // namespace tesk
