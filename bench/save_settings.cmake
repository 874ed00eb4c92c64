# The PNG and WebP encoder settings for saving, measured on a photo and on
# flat artwork.
add_executable(bench_save_settings ${CMAKE_CURRENT_LIST_DIR}/bench_save_settings.cpp ${CMAKE_CURRENT_LIST_DIR}/PhotoFixtures.h)
target_link_libraries(bench_save_settings PRIVATE picturewriter Qt6::Gui benchmark::benchmark PkgConfig::LIBSPNG)
