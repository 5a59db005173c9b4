# Clients of system-bus services (UPower, NetworkManager) and the boot clock.
target_sources(tesk_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BootClock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BusProperties.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetworkManagerWifi.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UPowerClient.cpp
)
