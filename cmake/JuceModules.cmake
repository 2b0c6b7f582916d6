# The JUCE modules, compiled once into a static library with one configuration.
# Everything that links it (our library, the plug-in wrappers, tools, tests)
# sees the same module definitions and include paths.
function(cindral_add_juce_library target)
  cmake_parse_arguments(ARG "" "" "DEFINITIONS" ${ARGN})
  add_library(${target} STATIC ${CMAKE_SOURCE_DIR}/dsp/fftw/FftwOutOfPlace.cpp)
  # JUCE's in-place FFTW transforms are redirected to out-of-place ones, which
  # do not allocate while they run.
  target_link_options(${target} INTERFACE
    "LINKER:--wrap=fftwf_plan_dft_r2c_1d,--wrap=fftwf_plan_dft_c2r_1d"
    "LINKER:--wrap=fftwf_execute_dft_r2c,--wrap=fftwf_execute_dft_c2r,--wrap=fftwf_destroy_plan")
  target_link_libraries(${target}
    PRIVATE
      juce::juce_audio_utils
      juce::juce_dsp
    PUBLIC
      juce::juce_recommended_config_flags
      PkgConfig::CODECS
      PkgConfig::FFTW
      ${FFTW_THREADS_LIB})
  # juce_graphics uses the system PNG and JPEG libraries on Linux; only JUCE's
  # own app and plug-in targets would link them otherwise.
  if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(${target} PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
  endif()
  target_compile_definitions(${target}
    PUBLIC
      JUCE_WEB_BROWSER=0
      JUCE_USE_CURL=0
      JUCE_DISPLAY_SPLASH_SCREEN=0
      JUCE_REPORT_APP_USAGE=0
      JUCE_VST3_CAN_REPLACE_VST2=0
      JUCE_DSP_USE_STATIC_FFTW=1
      JUCE_MODAL_LOOPS_PERMITTED=0
      JUCE_STRICT_REFCOUNTEDPOINTER=1
      ${ARG_DEFINITIONS}
    INTERFACE
      $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  # SYSTEM keeps our warning flags off JUCE's headers.
  target_include_directories(${target} SYSTEM
    INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  # Under the sanitizers, three checks stay off for the framework's own code: its FLAC reader shifts
  # negative samples left (defined behaviour since C++20, arithmetic on every compiler), its WAV
  # reader numbers discrete channels past the last named channel type (an int stored in an enum), and
  # its FFT calls FFTW through function pointers of its own, ABI-identical types (clang only).
  if(WITH_ASAN)
    target_compile_options(${target} PRIVATE -fno-sanitize=shift-base -fno-sanitize=enum
      $<$<CXX_COMPILER_ID:Clang>:-fno-sanitize=function>)
  endif()
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
endfunction()

cindral_add_juce_library(cindral_juce)
