# Every header compiles on its own in its layer: a header is self-contained,
# and one that no source of its layer includes still cannot reach upward.
# One generated unit per header; part of the normal build (the sanitizer
# builds compile the same headers again and skip it).
if(NOT MIVET_SANITIZE)
  foreach(layer ${MIVET_LAYERS})
    set(units "")
    foreach(h ${MIVET_LAYER_${layer}_HEADERS})
      string(MAKE_C_IDENTIFIER "${h}" name)
      set(unit ${CMAKE_BINARY_DIR}/layers/headers/${layer}/${name}.cpp)
      file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${h}\"\n")
      list(APPEND units ${unit})
    endforeach()
    if(units)
      add_library(mivet_headers_${layer} OBJECT ${units})
      target_include_directories(mivet_headers_${layer} PRIVATE ${MIVET_LAYER_${layer}_INCLUDES})
      target_link_libraries(mivet_headers_${layer} PRIVATE mivet_build_settings)
    endif()
  endforeach()
endif()

# The compiler flags of each layer, for the checks that compile a scratch
# file as that layer would (tests/layers).
foreach(layer ${MIVET_LAYERS})
  set(flags "-std=gnu++17\n-DPICOJSON_USE_INT64\n")
  foreach(dir ${MIVET_LAYER_${layer}_INCLUDES} ${JNI_INCLUDE_DIRS} ${PICOJSON_INCLUDE_DIR})
    string(APPEND flags "-I${dir}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/layers/flags/${layer}.rsp CONTENT "${flags}")
  set(MIVET_LAYER_${layer}_FLAGS ${CMAKE_BINARY_DIR}/layers/flags/${layer}.rsp)
endforeach()
