# What lies on the desktop folder.
target_sources(tesk_monitors PRIVATE DesktopMonitor.cpp)
