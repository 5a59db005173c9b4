# The desktop folder: kinds, screenshots, odd names, folders that go away.
tesk_add_test(monitors_desktop_tests SOURCES DesktopMonitorTest.cpp LIBS tesk_monitors)
