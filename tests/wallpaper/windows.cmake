# The wallpaper's windows: logic and drawing on the offscreen platform, and
# the real thing on private X servers through a probe program.
add_executable(wallpaper_windows_probe ${CMAKE_CURRENT_LIST_DIR}/WindowsProbe.cpp)
target_link_libraries(wallpaper_windows_probe PRIVATE tesk_wallpaper tesk_probe_loop tesk_common)

tesk_add_test(wallpaper_windows_tests GUI SERIAL
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/DesktopWindowsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WindowsX11Test.cpp
    LIBS tesk_wallpaper tesk_test_display)
target_compile_definitions(wallpaper_windows_tests PRIVATE
    TESK_WINDOWS_PROBE="$<TARGET_FILE:wallpaper_windows_probe>")
add_dependencies(wallpaper_windows_tests wallpaper_windows_probe)
