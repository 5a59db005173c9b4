#pragma once

namespace tesk {

// True when Qt draws through X11 (the xcb platform).
bool toolkitOnX11();

// Waits until the X server has handled every request Qt sent so far, so
// that another connection can act on the windows Qt just made.
void syncToolkitConnection();

}  // namespace tesk
