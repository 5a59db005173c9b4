# Input events and the application in front, read from X11 through xcb; the
# installed applications; the desktop's icon switch.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TESK_XCB_XINPUT REQUIRED IMPORTED_TARGET GLOBAL xcb-xinput)

target_sources(tesk_platform PRIVATE
    X11InputTap.cpp
    X11FrontmostApp.cpp
    DesktopEntryIndex.cpp
    DesktopIconsManager.cpp
)
target_link_libraries(tesk_platform PRIVATE X11::xcb PkgConfig::TESK_XCB_XINPUT)
