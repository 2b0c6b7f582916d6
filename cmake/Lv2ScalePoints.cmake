# Run as `cmake -DTTL=<bundle>/dsp.ttl -P Lv2ScalePoints.cmake` after JUCE has
# written the bundle's Turtle.
#
# JUCE 7.0.5 gives each scale point of a discrete parameter its normalised
# value (0, 0.25, ... 1) while lv2:minimum and lv2:maximum are the parameter's
# own range (a choice of five runs 0 to 4), so LV2 hosts put the names on the
# wrong values. This sets the k-th scale point of every such parameter to
# minimum + k. Where a JUCE already writes them so, the file stays as it is and
# this step can go.
cmake_minimum_required(VERSION 3.22)

if(NOT TTL OR NOT EXISTS "${TTL}")
  message(FATAL_ERROR "Lv2ScalePoints: no Turtle file at '${TTL}'")
endif()

file(READ "${TTL}" text)
set(fixed "")
set(number "-?[0-9]+(\\.[0-9]*)?([eE][-+]?[0-9]+)?")

while(NOT text STREQUAL "")
  # Turtle statements of the generated file are separated by empty lines.
  string(FIND "${text}" "\n\n" cut)
  if(cut EQUAL -1)
    set(block "${text}")
    set(text "")
  else()
    math(EXPR rest "${cut} + 2")
    string(SUBSTRING "${text}" 0 ${rest} block)
    string(SUBSTRING "${text}" ${rest} -1 text)
  endif()

  if(block MATCHES "a lv2:Parameter" AND block MATCHES "lv2:scalePoint")
    if(NOT block MATCHES "lv2:minimum (-?[0-9]+)[ \t]*;")
      message(FATAL_ERROR "Lv2ScalePoints: a discrete parameter without a whole-number minimum in ${TTL}:\n${block}")
    endif()
    set(minimum ${CMAKE_MATCH_1})
    if(NOT block MATCHES "lv2:maximum (-?[0-9]+)[ \t]*;")
      message(FATAL_ERROR "Lv2ScalePoints: a discrete parameter without a whole-number maximum in ${TTL}:\n${block}")
    endif()
    set(maximum ${CMAKE_MATCH_1})

    set(rewritten "")
    set(index 0)
    while(TRUE)
      string(FIND "${block}" "rdf:value " at)
      if(at EQUAL -1)
        break()
      endif()
      math(EXPR after "${at} + 10")
      string(SUBSTRING "${block}" 0 ${after} head)
      string(SUBSTRING "${block}" ${after} -1 block)
      if(NOT block MATCHES "^(${number})")
        message(FATAL_ERROR "Lv2ScalePoints: a scale point without a number in ${TTL}")
      endif()
      string(LENGTH "${CMAKE_MATCH_1}" length)
      string(SUBSTRING "${block}" ${length} -1 block)
      math(EXPR value "${minimum} + ${index}")
      string(APPEND rewritten "${head}${value}")
      math(EXPR index "${index} + 1")
    endwhile()
    string(APPEND rewritten "${block}")

    math(EXPR expected "${maximum} - ${minimum} + 1")
    if(NOT index EQUAL expected)
      message(FATAL_ERROR "Lv2ScalePoints: ${index} scale points for a range of ${minimum} to ${maximum} in ${TTL}")
    endif()
    set(block "${rewritten}")
  endif()

  string(APPEND fixed "${block}")
endwhile()

file(READ "${TTL}" original)
if(NOT fixed STREQUAL original)
  file(WRITE "${TTL}" "${fixed}")
endif()
