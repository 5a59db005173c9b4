tesk_add_test(wallpaper_logic_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/StatFramingTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/CountdownRulesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WidgetCatalogTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PaletteTest.cpp
    LIBS tesk_wallpaper)
