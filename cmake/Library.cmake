# libmivet.so: the game. Framework, game services, presentation kit, screens,
# the engine stand-in and the platform stand-ins in one shared library with
# the real JNI exports. Tests link this same library.
file(GLOB_RECURSE MIVET_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/platform/engine/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/android/*.cpp
  ${CMAKE_SOURCE_DIR}/zephra/*.cpp
  ${CMAKE_SOURCE_DIR}/Classes/*.cpp)

add_library(mivet SHARED ${MIVET_SOURCES})
target_include_directories(mivet PUBLIC
  ${CMAKE_SOURCE_DIR}
  ${CMAKE_SOURCE_DIR}/platform/engine
  ${CMAKE_SOURCE_DIR}/platform/android
  ${CMAKE_SOURCE_DIR}/Classes
  ${JNI_INCLUDE_DIRS}
  ${PICOJSON_INCLUDE_DIR})
target_compile_definitions(mivet PUBLIC
  MIVET_SHELL_PACKAGE_PATH="${MIVET_SHELL_PACKAGE_PATH}"
  MIVET_SHELL_PACKAGE_MANGLED=${MIVET_SHELL_PACKAGE_MANGLED}
  MIVET_FONT_FILE="${MIVET_FONT_FILE}"
  # The game's JSON integer kind is picojson's integer value; the value
  # layout must be the same in every unit that includes the header.
  PICOJSON_USE_INT64)
target_link_libraries(mivet PUBLIC
  Threads::Threads CURL::libcurl SQLite::SQLite3 PNG::PNG JPEG::JPEG
  Freetype::Freetype simdjson::simdjson)
# JNI_OnLoad and the native methods must stay visible; a missing symbol is a
# link error here, not a crash when Java first calls in.
target_link_options(mivet PRIVATE -Wl,--no-undefined)
set_target_properties(mivet PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
