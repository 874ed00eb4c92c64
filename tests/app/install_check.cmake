# Installs the build into a fresh folder and checks what the desktop gets:
# the desktop entry passes desktop-file-validate, opens a file given to it
# and names the project type, and the project type is registered.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DVALIDATE=... -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(entry "${PREFIX}/share/applications/plauderwolke.desktop")
execute_process(COMMAND ${VALIDATE} "${entry}" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate (${result}):\n${out}${err}")
endif()
file(STRINGS "${entry}" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=plauderwolke %f")
  message(FATAL_ERROR "the desktop entry's command is \"${exec}\"")
endif()
file(STRINGS "${entry}" types REGEX "^MimeType=")
if(NOT types MATCHES "MimeType=(.*;)?application/x-plauderwolke")
  message(FATAL_ERROR "the desktop entry does not name the project type: ${types}")
endif()

# The type database that installing brought up to date knows the suffix and
# the content.
set(globs "${PREFIX}/share/mime/globs2")
if(NOT EXISTS "${globs}")
  message(FATAL_ERROR "no type database in ${PREFIX}/share/mime")
endif()
file(STRINGS "${globs}" known REGEX "application/x-plauderwolke:\\*\\.plauderwolke")
if(known STREQUAL "")
  message(FATAL_ERROR "${globs} does not know *.plauderwolke")
endif()
file(READ "${PREFIX}/share/mime/magic" magic HEX)
string(HEX "application/x-plauderwolke" typeHex)
string(HEX "plWK" chunkHex)
if(NOT magic MATCHES "${typeHex}" OR NOT magic MATCHES "${chunkHex}")
  message(FATAL_ERROR "the type database has no content rule for project files")
endif()
message(STATUS "installed desktop entry and project type are sound")
