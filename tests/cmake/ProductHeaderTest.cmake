# Writes the product header from a VERSION file other than the project's and
# checks that the version and the identity reach it; a malformed VERSION must
# stop the configure.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ProductIdentity.cmake)

if(DEFINED READ_ONLY)
  cindral_read_version("${READ_ONLY}" version)
  return()
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(WRITE "${WORK_DIR}/VERSION" "2.7.1\n")
cindral_read_version("${WORK_DIR}/VERSION" version)
cindral_write_product_header("${version}" "${WORK_DIR}/cindral_product.h")
file(READ "${WORK_DIR}/cindral_product.h" header)

foreach(expected
    "version = \"2.7.1\";"
    "displayName = \"Tarnlight Cindral\";"
    "lv2Uri = \"https://tarnlight.com/plugins/cindral\";")
  string(FIND "${header}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the generated header lacks '${expected}':\n${header}")
  endif()
endforeach()

foreach(bad "1.0" "v1.2.3" "")
  file(WRITE "${WORK_DIR}/bad" "${bad}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DREAD_ONLY=${WORK_DIR}/bad -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(result EQUAL 0)
    message(FATAL_ERROR "a VERSION of '${bad}' was accepted")
  endif()
endforeach()
