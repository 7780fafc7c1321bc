# libmivet.so: the game. One object library per layer (cmake/Layers.cmake
# holds the map), linked together into one shared library with the real JNI
# exports. Tests, the host, the devserver and the benchmarks link this same
# library and see every include root; the layers themselves see only their
# own headers and those below.
include(${CMAKE_SOURCE_DIR}/cmake/Layers.cmake)
mivet_assign_layers()

# The developer tools exist only in debug builds: the battle's developer
# menu and the developer screen (SceneDebug), off for the phone's release,
# on in scripts/build (every tree here runs the tests). The code sees the
# switch as MIVET_BATTLE_DEBUG (0 or 1).
option(MIVET_BATTLE_DEBUG "build the developer tools (r4BattleDebug, SceneDebug)" OFF)
if(NOT MIVET_BATTLE_DEBUG)
  list(REMOVE_ITEM MIVET_LAYER_screens_SOURCES ${CMAKE_SOURCE_DIR}/Classes/Battle/r4BattleDebug.cpp
       ${CMAKE_SOURCE_DIR}/Classes/Scene/SceneDebug.cpp)
endif()

# What every layer compiles with besides its include trees.
add_library(mivet_build_settings INTERFACE)
target_include_directories(mivet_build_settings SYSTEM INTERFACE ${JNI_INCLUDE_DIRS} ${PICOJSON_INCLUDE_DIR})
# The game-thread checks (ZP_ASSERT_GAME_THREAD): on in every build here, all
# of which run tests; a release build for the phone turns them off.
option(MIVET_THREAD_CHECKS "check that game-thread code runs on the game thread" ON)
target_compile_definitions(mivet_build_settings INTERFACE
  MIVET_THREAD_CHECKS=$<BOOL:${MIVET_THREAD_CHECKS}>
  MIVET_BATTLE_DEBUG=$<BOOL:${MIVET_BATTLE_DEBUG}>
  MIVET_SHELL_PACKAGE_PATH="${MIVET_SHELL_PACKAGE_PATH}"
  MIVET_SHELL_PACKAGE_MANGLED=${MIVET_SHELL_PACKAGE_MANGLED}
  MIVET_FONT_FILE="${MIVET_FONT_FILE}"
  # The game's JSON integer kind is picojson's integer value; the value
  # layout must be the same in every unit that includes the header.
  PICOJSON_USE_INT64)
target_link_libraries(mivet_build_settings INTERFACE
  Threads::Threads CURL::libcurl SQLite::SQLite3 PNG::PNG JPEG::JPEG
  Freetype::Freetype simdjson::simdjson)

set(trees "")
set(MIVET_LAYER_OBJECTS "")
foreach(layer ${MIVET_LAYERS})
  list(APPEND trees ${MIVET_LAYER_${layer}_TREE})
  set(MIVET_LAYER_${layer}_INCLUDES ${trees})
  if(MIVET_LAYER_${layer}_SOURCES)
    add_library(mivet_${layer} OBJECT ${MIVET_LAYER_${layer}_SOURCES})
    target_include_directories(mivet_${layer} PRIVATE ${MIVET_LAYER_${layer}_INCLUDES})
    target_link_libraries(mivet_${layer} PRIVATE mivet_build_settings)
    list(APPEND MIVET_LAYER_OBJECTS $<TARGET_OBJECTS:mivet_${layer}>)
  endif()
endforeach()

add_library(mivet SHARED ${MIVET_LAYER_OBJECTS})
target_include_directories(mivet PUBLIC
  ${CMAKE_SOURCE_DIR}
  ${CMAKE_SOURCE_DIR}/platform/engine
  ${CMAKE_SOURCE_DIR}/platform/android
  ${CMAKE_SOURCE_DIR}/Classes)
target_link_libraries(mivet PUBLIC mivet_build_settings)
# JNI_OnLoad and the native methods must stay visible; a missing symbol is a
# link error here, not a crash when Java first calls in.
target_link_options(mivet PRIVATE -Wl,--no-undefined)
set_target_properties(mivet PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

include(${CMAKE_SOURCE_DIR}/cmake/LayerChecks.cmake)
