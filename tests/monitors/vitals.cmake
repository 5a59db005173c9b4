tesk_add_test(vitals_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SystemLoadMonitorTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/NetworkMonitorTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/BatteryMonitorTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/DeviceBatteryMonitorTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/DiskUptimeMonitorTest.cpp
    LIBS tesk_monitors)
