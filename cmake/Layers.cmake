# The source layers and the layers each one may include, lowest first. A layer's code sees
# only its own folder and those below it (cindral_layer_view), so an include that runs up
# the graph fails to compile; tests/cmake/LayerGraphTest.cmake proves it.
set(CINDRAL_ALL_LAYERS presets dsp ir capture content ui_kit core editor)
set(CINDRAL_LAYER_DEPS_presets)
set(CINDRAL_LAYER_DEPS_dsp)
set(CINDRAL_LAYER_DEPS_ir presets dsp)
set(CINDRAL_LAYER_DEPS_capture dsp)
set(CINDRAL_LAYER_DEPS_content presets ir)
set(CINDRAL_LAYER_DEPS_ui_kit presets)
set(CINDRAL_LAYER_DEPS_core presets dsp ir capture content)
set(CINDRAL_LAYER_DEPS_editor core ui_kit)
# Layers that see the generated product identity; the others know no product.
set(CINDRAL_PRODUCT_LAYERS content core editor)

# Every layer below `layer`, directly or through another.
function(cindral_layers_below layer out)
  set(below)
  foreach(dep IN LISTS CINDRAL_LAYER_DEPS_${layer})
    cindral_layers_below(${dep} deeper)
    list(APPEND below ${dep} ${deeper})
  endforeach()
  list(REMOVE_DUPLICATES below)
  set(${out} ${below} PARENT_SCOPE)
endfunction()

# The layers to build for a selection: those chosen and everything below them. A program that
# makes the processor also needs the editor's layer, where the processor's createEditor is defined.
function(cindral_layers_needed chosen out)
  set(needed)
  foreach(layer IN LISTS chosen)
    if(NOT layer IN_LIST CINDRAL_ALL_LAYERS)
      message(FATAL_ERROR "CINDRAL_ONLY_LAYERS: no layer named '${layer}' (layers: ${CINDRAL_ALL_LAYERS})")
    endif()
    if(layer STREQUAL "core")
      list(APPEND chosen editor)
    endif()
  endforeach()
  foreach(layer IN LISTS chosen)
    cindral_layers_below(${layer} below)
    list(APPEND needed ${layer} ${below})
  endforeach()
  # In graph order, so that each layer's dependencies exist before it.
  set(ordered)
  foreach(layer IN LISTS CINDRAL_ALL_LAYERS)
    if(layer IN_LIST needed)
      list(APPEND ordered ${layer})
    endif()
  endforeach()
  set(${out} ${ordered} PARENT_SCOPE)
endfunction()

# A folder holding links to the layer and the layers below it: the only project include root the
# layer's own code gets.
function(cindral_layer_view layer out)
  set(view ${CMAKE_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${view})
  # Links only: removing them never touches the folders they point to.
  file(GLOB stale LIST_DIRECTORIES true ${view}/*)
  if(stale)
    file(REMOVE ${stale})
  endif()
  cindral_layers_below(${layer} below)
  foreach(visible IN ITEMS ${layer} ${below})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${visible} ${view}/${visible} SYMBOLIC)
  endforeach()
  set(${out} ${view} PARENT_SCOPE)
endfunction()

# The library a program built around `layer` links: its own, unless the processor is in reach, whose
# editor comes from the layer above it.
function(cindral_layer_library layer out)
  cindral_layers_below(${layer} below)
  if(layer STREQUAL "core" OR "core" IN_LIST below)
    set(${out} cindral PARENT_SCOPE)
  else()
    set(${out} cindral_${layer} PARENT_SCOPE)
  endif()
endfunction()
