# The X11 side of the desktop-level windows: desktops, stacking, input shape,
# compositor and root picture, RandR displays.
target_sources(tesk_platform PRIVATE
    X11Connection.cpp
    X11Properties.cpp
    X11Workspaces.cpp
    X11Stacking.cpp
    X11Backdrop.cpp
    X11Monitors.cpp
    Workspaces.h
    X11Desktop.h
)
target_link_libraries(tesk_platform PRIVATE X11::X11 X11::Xext X11::Xrandr X11::Xfixes)
