# `cmake --install` and the Debian package. Plug-in hosts on Linux look in
# <prefix>/lib/vst3 and <prefix>/lib/lv2 for /usr and /usr/local, and in ~/.vst3
# and ~/.lv2 for one user; a relative destination follows the prefix, an
# absolute one (such as $HOME/.vst3) is used as it is.
set(CINDRAL_VST3_DESTINATION "lib/vst3" CACHE STRING "Where the VST3 bundle is installed")
set(CINDRAL_LV2_DESTINATION "lib/lv2" CACHE STRING "Where the LV2 bundle is installed")

install(DIRECTORY "${CINDRAL_VST3_BUNDLE}" DESTINATION "${CINDRAL_VST3_DESTINATION}" USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${CINDRAL_LV2_BUNDLE}" DESTINATION "${CINDRAL_LV2_DESTINATION}" USE_SOURCE_PERMISSIONS)
# A command name without a space.
install(PROGRAMS "${CINDRAL_STANDALONE}" DESTINATION bin RENAME tarnlight-cindral)
if(TARGET cindral-render)
  install(TARGETS cindral-render RUNTIME DESTINATION bin)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnlight-cindral)
set(CPACK_PACKAGE_VENDOR "${CINDRAL_COMPANY}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${CINDRAL_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Guitar amplifier and cabinet simulator (VST3, LV2, Standalone)")
set(CPACK_PACKAGE_DESCRIPTION "A noise gate, a drive pedal, a boost, five amplifier models and a two-slot \
convolution cabinet, as VST3 and LV2 plug-ins, a Standalone application and the cindral-render renderer.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
# Debian 12 names. Linked: FFTW single precision, the codecs, expat, libsndfile, image and font
# libraries, ALSA (Standalone), libebur128 (cindral-render). Loaded at run time by the GUI: the X11
# libraries. Read by the editor: the URW base-35 fonts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libgcc-s1, libfftw3-single3, libflac12, libogg0, libvorbis0a, libvorbisenc2, libvorbisfile3, "
    "libexpat1, libsndfile1, libebur128-1, libfreetype6, libpng16-16, libjpeg62-turbo, zlib1g, libasound2, "
    "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1, fonts-urw-base35")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}")
include(CPack)
