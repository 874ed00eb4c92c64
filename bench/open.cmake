# Opening a 12-megapixel JPEG: OpenDib against libjpeg-turbo's own decode
# and Qt's reader; and a 48-megapixel one.
add_executable(bench_open ${CMAKE_CURRENT_LIST_DIR}/bench_open.cpp)
target_link_libraries(bench_open PRIVATE bildkern2 Qt6::Gui benchmark::benchmark PkgConfig::LIBJPEG)
