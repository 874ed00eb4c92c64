add_executable(bench_compose ${CMAKE_CURRENT_LIST_DIR}/bench_compose.cpp ${CMAKE_CURRENT_LIST_DIR}/VariantArgument.h)
target_link_libraries(bench_compose PRIVATE bubbles benchmark::benchmark)
