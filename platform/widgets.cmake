add_library(platform_widgets STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Allocation.h
)
target_include_directories(platform_widgets PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(platform_widgets PUBLIC platform_core Qt6::Widgets)
set_target_properties(platform_widgets PROPERTIES LINKER_LANGUAGE CXX)
