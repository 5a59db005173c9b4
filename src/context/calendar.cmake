# Calendar, reminders and do-not-disturb: iCalendar sources read with libical,
# the desktop's notification state over D-Bus.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBICAL REQUIRED IMPORTED_TARGET GLOBAL libical)

target_sources(tesk_context PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ICalDocument.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CalendarSources.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CalendarMonitor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RemindersMonitor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FocusMonitor.cpp
)
target_link_libraries(tesk_context PUBLIC Qt6::Core Qt6::DBus PRIVATE PkgConfig::LIBICAL)
