# textform: the dialog in which the user types a bubble's text.
add_library(textform STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TextFUnit.cpp
)
target_include_directories(textform PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(textform PUBLIC platform_widgets Qt6::Widgets)
