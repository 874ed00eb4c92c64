# Opening JPEG, PNG and WebP photos of 12 and 48 megapixels: OpenDib against
# each format library's own decode; saving PNG and WebP against Qt's writers.
add_executable(bench_open ${CMAKE_CURRENT_LIST_DIR}/bench_open.cpp ${CMAKE_CURRENT_LIST_DIR}/PhotoFixtures.h)
target_link_libraries(bench_open PRIVATE bildkern2 picturewriter Qt6::Gui benchmark::benchmark
  PkgConfig::LIBJPEG PkgConfig::LIBSPNG PkgConfig::LIBWEBP)
