# The wallpaper's desktop-level windows: one per chosen display, pinned to
# the chosen desktops, with the identities of the displays.
target_sources(tesk_wallpaper PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DisplayIdentity.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DesktopWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DesktopWindows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpacesManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScreenChanges.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NativeX11.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScenePainter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WallpaperPainter.h
)
target_link_libraries(tesk_wallpaper PRIVATE X11::xcb)
