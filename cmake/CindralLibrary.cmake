# One static library holds the system's own code. It is linked by the plug-in
# wrappers, the tools and the tests.
set(CINDRAL_SOURCES)
foreach(layer IN LISTS CINDRAL_LAYERS)
  file(GLOB_RECURSE layer_sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${layer}/*.cpp ${CMAKE_SOURCE_DIR}/${layer}/*.h)
  list(APPEND CINDRAL_SOURCES ${layer_sources})
  # Compiled with the JUCE modules, whose FFT calls it takes over.
  list(FILTER CINDRAL_SOURCES EXCLUDE REGEX "/dsp/fftw/")
endforeach()

add_library(cindral STATIC ${CINDRAL_SOURCES})
# The files built for AVX2 (and FMA for the shapers); the dispatcher (dsp/SimdDispatch.cpp)
# reaches them only on a processor that has AVX2. Everything else stays baseline x86-64.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
  set_source_files_properties(${CMAKE_SOURCE_DIR}/dsp/FastMathAvx2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2;-mfma")
  set_source_files_properties(${CMAKE_SOURCE_DIR}/dsp/HalfBandAvx2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2;-ffp-contract=off")
endif()
target_include_directories(cindral PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
# Untrusted XML (host states, preset files) is parsed by expat, users' audio files are read by libsndfile.
target_link_libraries(cindral PUBLIC cindral_juce PRIVATE cindral_warnings PkgConfig::EXPAT PkgConfig::SNDFILE)
set_target_properties(cindral PROPERTIES
  POSITION_INDEPENDENT_CODE TRUE
  VISIBILITY_INLINES_HIDDEN TRUE
  CXX_VISIBILITY_PRESET hidden)
