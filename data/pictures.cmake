# The pictures the program shows are drawn as SVG in data/ and rendered to PNG at build time by
# tools/rendericon: a small PNG costs the window's start far less than parsing and drawing an SVG
# picture. The toolbar glyphs are 16 pixels, with 32 for doubled screens ("@2x").

add_executable(rendericon ${CMAKE_SOURCE_DIR}/tools/rendericon.cpp)
target_link_libraries(rendericon PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(rendericon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# Adds the rule that renders the SVG pictures `ARGN` side by side as squares of `size` pixels, into
# the PNG `png`.
function(corvana_render_picture png size)
  add_custom_command(OUTPUT ${png}
    COMMAND rendericon ${png} ${size} ${ARGN}
    DEPENDS rendericon ${ARGN}
    COMMENT "Rendering ${png}"
    VERBATIM)
endfunction()

# The toolbar's glyphs, numbered from 0, as one image list.
set(pictures)
file(GLOB glyph_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/glyphs/glyph*.svg)
list(SORT glyph_sources)
foreach(scale "16;" "32;@2x")
  list(GET scale 0 size)
  list(GET scale 1 suffix)
  set(alias glyphs/imagelist${suffix}.png)
  corvana_render_picture(${CMAKE_BINARY_DIR}/pictures/${alias} ${size} ${glyph_sources})
  set_source_files_properties(${CMAKE_BINARY_DIR}/pictures/${alias} PROPERTIES QT_RESOURCE_ALIAS ${alias})
  list(APPEND pictures ${CMAKE_BINARY_DIR}/pictures/${alias})
endforeach()
# The window icon, at the sizes title bars and task bars ask for.
foreach(size 16 32 48 64 128)
  set(alias icons/corvana-${size}.png)
  corvana_render_picture(${CMAKE_BINARY_DIR}/pictures/${alias} ${size} ${CMAKE_CURRENT_LIST_DIR}/icons/corvana.svg)
  set_source_files_properties(${CMAKE_BINARY_DIR}/pictures/${alias} PROPERTIES QT_RESOURCE_ALIAS ${alias})
  list(APPEND pictures ${CMAKE_BINARY_DIR}/pictures/${alias})
endforeach()
qt_add_resources(corvana_core corvana_pictures PREFIX / FILES ${pictures})
# The about box's button keeps its SVG picture: the box is made on first use.
qt_add_resources(corvana_core corvana_ok PREFIX / FILES data/glyphs/ok.svg)
