# The web side of the day's context, against a loopback HTTP server.
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
# Debian's cpp-httplib is a compiled library whose header must see its flags.
if(NOT TARGET PkgConfig::CPP_HTTPLIB)
    pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()

tesk_add_test(context_web_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/LoopbackServer.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SolarCalculatorTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ProviderHTTPTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ServiceFailuresTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WeatherAirQualityTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DailyContentTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LocationAndClientTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/GeoClueTest.cpp
    LIBS tesk_context PkgConfig::CPP_HTTPLIB Threads::Threads ZLIB::ZLIB)
