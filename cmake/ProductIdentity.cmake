# The product's identity in one place: the plug-in targets, the package and the
# generated header (cindral_product.h, read by the code) all take it from here.
# Usable in script mode, so that the header's generation can be tested alone.
set(CINDRAL_COMPANY "Tarnlight")
set(CINDRAL_PRODUCT "Cindral")
set(CINDRAL_PRODUCT_NAME "${CINDRAL_COMPANY} ${CINDRAL_PRODUCT}")
set(CINDRAL_PRODUCT_ID "com.tarnlight.cindral")
set(CINDRAL_LV2_URI "https://tarnlight.com/plugins/cindral")
set(CINDRAL_CONTACT "${CINDRAL_COMPANY} <support@tarnlight.com>")

# The first line of a VERSION file, which must be major.minor.patch.
function(cindral_read_version version_file out_var)
  file(STRINGS "${version_file}" version LIMIT_COUNT 1)
  string(STRIP "${version}" version)
  if(NOT version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "${version_file}: expected major.minor.patch, found '${version}'")
  endif()
  set(${out_var} "${version}" PARENT_SCOPE)
endfunction()

function(cindral_write_product_header version out_file)
  set(CINDRAL_VERSION_TEXT "${version}")
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/product.h.in" "${out_file}" @ONLY)
endfunction()
