string(REPLACE " " "_" CINDRAL_LV2_LIBRARY_NAME "${CINDRAL_PRODUCT_NAME}")
juce_add_plugin(TarnlightCindral
  PRODUCT_NAME "${CINDRAL_PRODUCT_NAME}"
  COMPANY_NAME "${CINDRAL_COMPANY}"
  VERSION ${PROJECT_VERSION}
  PLUGIN_MANUFACTURER_CODE Tarn
  PLUGIN_CODE Cndr
  FORMATS VST3 LV2 Standalone
  VST3_CATEGORIES Fx
  IS_SYNTH FALSE
  NEEDS_MIDI_INPUT TRUE
  NEEDS_MIDI_OUTPUT FALSE
  IS_MIDI_EFFECT FALSE
  EDITOR_WANTS_KEYBOARD_FOCUS FALSE
  COPY_PLUGIN_AFTER_BUILD FALSE
  LV2URI "${CINDRAL_LV2_URI}"
  LV2_SHARED_LIBRARY_NAME "${CINDRAL_LV2_LIBRARY_NAME}")

# Debian's JUCE defines the LV2 IRI from the product name before reading the
# LV2URI argument; a name with a space makes the bundle unreadable for lilv.
target_compile_definitions(TarnlightCindral PUBLIC
  JucePlugin_LV2URI="${CINDRAL_LV2_URI}"
  kVstVersionString="VST 3.8.0")
target_link_libraries(TarnlightCindral PRIVATE cindral)

set(CINDRAL_ARTEFACTS ${CMAKE_BINARY_DIR}/TarnlightCindral_artefacts/${CMAKE_BUILD_TYPE})
set(CINDRAL_VST3_BUNDLE "${CINDRAL_ARTEFACTS}/VST3/${CINDRAL_PRODUCT_NAME}.vst3")
set(CINDRAL_LV2_BUNDLE "${CINDRAL_ARTEFACTS}/LV2/${CINDRAL_PRODUCT_NAME}.lv2")
set(CINDRAL_STANDALONE "${CINDRAL_ARTEFACTS}/Standalone/${CINDRAL_PRODUCT_NAME}")

# JUCE 7.0.5 writes the LV2 scale points of choice parameters in 0..1 while
# their range is the choice index; correct the Turtle right after JUCE's own
# post-build step has written it.
add_custom_command(TARGET TarnlightCindral_LV2 POST_BUILD
  COMMAND ${CMAKE_COMMAND} "-DTTL=${CINDRAL_LV2_BUNDLE}/dsp.ttl" -P "${CMAKE_SOURCE_DIR}/cmake/Lv2ScalePoints.cmake"
  VERBATIM)
