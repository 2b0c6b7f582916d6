# Each source layer is a static library, `cindral_<layer>`, that sees only itself and the layers
# below it (cmake/Layers.cmake) and links those it includes. A test of a layer that does not make
# the processor links just its layer; the processor's createEditor lives in the editor's layer, so
# whatever makes the processor (the plug-in wrappers, the tools, the benchmarks, the tests from core/
# up) links `cindral`, one static library of every layer's objects.
#
# The files built for AVX2 (and FMA for the shapers); the dispatcher (dsp/SimdDispatch.cpp)
# reaches them only on a processor that has AVX2. Everything else stays baseline x86-64.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
  set_source_files_properties(${CMAKE_SOURCE_DIR}/dsp/FastMathAvx2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2;-mfma")
  set_source_files_properties(${CMAKE_SOURCE_DIR}/dsp/SpectrumMathAvx2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2;-mfma")
  set_source_files_properties(${CMAKE_SOURCE_DIR}/dsp/HalfBandAvx2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2;-ffp-contract=off")
endif()

set(CINDRAL_LAYER_OBJECTS)
foreach(layer IN LISTS CINDRAL_BUILT_LAYERS)
  file(GLOB_RECURSE layer_sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${layer}/*.cpp ${CMAKE_SOURCE_DIR}/${layer}/*.h)
  # Compiled with the JUCE modules, whose FFT calls it takes over.
  list(FILTER layer_sources EXCLUDE REGEX "/dsp/fftw/")

  set(target cindral_${layer})
  add_library(${target} STATIC ${layer_sources})
  cindral_layer_view(${layer} view)
  target_include_directories(${target} PRIVATE ${view})
  if(layer IN_LIST CINDRAL_PRODUCT_LAYERS)
    target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated)
  endif()
  target_link_libraries(${target} PUBLIC cindral_juce PRIVATE cindral_warnings)
  foreach(dep IN LISTS CINDRAL_LAYER_DEPS_${layer})
    target_link_libraries(${target} PUBLIC cindral_${dep})
  endforeach()
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    CXX_VISIBILITY_PRESET hidden)
  list(APPEND CINDRAL_LAYER_OBJECTS $<TARGET_OBJECTS:${target}>)
endforeach()

# Untrusted XML (host states, preset files) is parsed by expat, users' audio files are read by libsndfile.
if(TARGET cindral_presets)
  target_link_libraries(cindral_presets PRIVATE PkgConfig::EXPAT)
endif()
if(TARGET cindral_ir)
  target_link_libraries(cindral_ir PRIVATE PkgConfig::SNDFILE)
endif()

add_library(cindral STATIC ${CINDRAL_LAYER_OBJECTS})
target_include_directories(cindral PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(cindral PUBLIC cindral_juce PRIVATE PkgConfig::EXPAT PkgConfig::SNDFILE)
set_target_properties(cindral PROPERTIES LINKER_LANGUAGE CXX)

# What the layer check (tests/cmake/LayerGraphTest.cmake) needs to know: the graph and the
# include directories each layer really compiles with.
set(graph_text "set(LAYERS ${CINDRAL_BUILT_LAYERS})\nset(PRODUCT_LAYERS ${CINDRAL_PRODUCT_LAYERS})\n")
foreach(layer IN LISTS CINDRAL_BUILT_LAYERS)
  cindral_layers_below(${layer} below)
  string(APPEND graph_text "set(BELOW_${layer} ${below})\n"
    "set(INCLUDES_${layer} \"$<TARGET_PROPERTY:cindral_${layer},INCLUDE_DIRECTORIES>\")\n")
endforeach()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layers/graph.cmake CONTENT "${graph_text}")
