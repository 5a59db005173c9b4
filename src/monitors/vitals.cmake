# Machine vitals (processor, memory, disk, uptime, network, battery) and the
# batteries of connected devices.
target_sources(tesk_monitors PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BatteryMonitor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeviceBatteryMonitor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DiskUptimeMonitor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KernelFiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetworkMonitor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PowerSupplies.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SystemLoadMonitor.cpp
)
