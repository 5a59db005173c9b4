tesk_add_test(wallpaper_views_tests GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/LayoutEnginesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WidgetTextsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WallpaperRenderTest.cpp
    LIBS tesk_wallpaper)
