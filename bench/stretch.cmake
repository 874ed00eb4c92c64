# Scaled picture drawing against QPainter and a plain copy of the frame.
add_executable(bench_stretch ${CMAKE_CURRENT_LIST_DIR}/bench_stretch.cpp ${CMAKE_CURRENT_LIST_DIR}/VariantArgument.h)
target_link_libraries(bench_stretch PRIVATE bildkern Qt6::Gui benchmark::benchmark)
