# The web side of the day's context: the request helper, location, weather,
# air quality, the sun and the daily content services.
find_package(CURL REQUIRED)
find_package(nlohmann_json 3.2 REQUIRED)

add_library(tesk_context STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ProviderHTTP.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WebClient.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SolarCalculator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReverseGeocoder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocationProvider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GeoClueLocationProvider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocationManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WeatherService.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AirQualityService.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QuoteService.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OnThisDayService.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ISSService.cpp
)
target_link_libraries(tesk_context
    PUBLIC tesk_records tesk_platform tesk_settings Qt6::Core Qt6::DBus
           nlohmann_json::nlohmann_json
    PRIVATE CURL::libcurl)
