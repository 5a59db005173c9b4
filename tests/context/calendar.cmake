# Calendar, reminders and focus: iCalendar files and a loopback calendar
# server, and a notification server on a private session bus.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::CPP_HTTPLIB)
    pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()

tesk_add_test(context_calendar_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ICalDocumentTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/CalendarMonitorTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/CalendarSourcesTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/FocusMonitorTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/CalendarTestSupport.h
    LIBS tesk_context PkgConfig::CPP_HTTPLIB)
