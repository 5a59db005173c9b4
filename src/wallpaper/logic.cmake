# Stateless wallpaper logic: framing of numbers, countdown texts, the widget
# catalog and the palette.
target_sources(tesk_wallpaper PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/StatFraming.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CountdownText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WidgetCatalog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Palette.cpp
)
