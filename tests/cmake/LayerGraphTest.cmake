# Holds the layers to their graph (cmake/Layers.cmake).
# - Compiles small probes with each layer's own include directories: the layer and the layers below
#   it are visible, no other layer is, only the product layers see the generated identity, and an
#   include of a higher layer's header stops the compile.
# - Reads every file of each layer, headers no file of their own layer includes among them, for an
#   include of a layer the graph does not put below it.
# GRAPH: the generated graph file; CXX: the compiler; SOURCE_DIR; WORK_DIR.
cmake_minimum_required(VERSION 3.22)
include("${GRAPH}")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

set(failures)
macro(fail text)
  list(APPEND failures "${text}")
endmacro()

# One header per layer to probe with.
foreach(layer IN LISTS LAYERS)
  file(GLOB headers RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${layer}/*.h")
  list(SORT headers)
  list(GET headers 0 header_${layer})
endforeach()

function(compile_probe layer text out_result out_errors)
  set(flags)
  set(dirs ${INCLUDES_${layer}})
  list(REMOVE_DUPLICATES dirs)
  foreach(dir IN LISTS dirs)
    list(APPEND flags "-I${dir}")
  endforeach()
  file(WRITE "${WORK_DIR}/${layer}.cpp" "${text}")
  execute_process(COMMAND "${CXX}" -std=c++17 -fsyntax-only ${flags} "${WORK_DIR}/${layer}.cpp"
    RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_errors} "${errors}" PARENT_SCOPE)
endfunction()

foreach(layer IN LISTS LAYERS)
  set(probe)
  set(higher)
  foreach(other IN LISTS LAYERS)
    set(h "${header_${other}}")
    if(other STREQUAL layer OR other IN_LIST BELOW_${layer})
      string(APPEND probe "#if !__has_include(\"${h}\")\n#error ${layer} cannot see ${h}\n#endif\n")
    else()
      string(APPEND probe "#if __has_include(\"${h}\")\n#error ${layer} sees ${h} of a layer not below it\n#endif\n")
      list(APPEND higher ${other})
    endif()
  endforeach()
  if(layer IN_LIST PRODUCT_LAYERS)
    string(APPEND probe "#if !__has_include(<cindral_product.h>)\n#error ${layer} cannot see the product\n#endif\n")
  else()
    string(APPEND probe "#if __has_include(<cindral_product.h>)\n#error ${layer} sees the product\n#endif\n")
  endif()
  compile_probe(${layer} "${probe}" result errors)
  if(NOT result EQUAL 0)
    fail("${layer}: ${errors}")
  endif()

  # The include itself, as a file of the layer would write it.
  foreach(other IN LISTS higher)
    compile_probe(${layer} "#include \"${header_${other}}\"\n" result errors)
    if(result EQUAL 0 OR NOT errors MATCHES "${header_${other}}")
      fail("${layer}: including ${header_${other}} did not stop the compile: ${errors}")
    endif()
  endforeach()
endforeach()

foreach(layer IN LISTS LAYERS)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([a-z_]+)/.*$" "\\1" target "${line}")
      if(target IN_LIST LAYERS AND NOT target STREQUAL layer AND NOT target IN_LIST BELOW_${layer})
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
        fail("${shown} includes ${target}/, a layer not below ${layer}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
list(LENGTH LAYERS count)
message(STATUS "${count} layers hold to their graph")
