# UPower and NetworkManager clients against python3-dbusmock on a private bus.
tesk_add_test(sysbus_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DbusMockTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/UPowerClientTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/NetworkManagerWifiTest.cpp
    LIBS tesk_monitors Qt6::DBus)
