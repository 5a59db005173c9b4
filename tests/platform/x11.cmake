# Installed applications, the desktop's icon switch, and the X11 input and
# application sources on a private X server.
tesk_add_test(platform_desktop_entries_tests
    SOURCES DesktopEntryIndexTest.cpp DesktopIconsManagerTest.cpp
    LIBS tesk_platform)
tesk_add_test(platform_x11_tests
    SOURCES X11InputTapTest.cpp X11FrontmostAppTest.cpp X11Tools.h
    LIBS tesk_platform tesk_monitors X11::xcb)
