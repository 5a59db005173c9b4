# The date rules of event countdowns.
target_sources(tesk_settings PRIVATE ${CMAKE_CURRENT_LIST_DIR}/CountdownRules.cpp)
