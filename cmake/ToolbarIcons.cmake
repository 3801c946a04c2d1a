# The toolbar's pictures, rendered at build time from Debian's icon themes
# into the program folder (nothing rendered is kept in the tree):
#   Toolbar/          Adwaita's symbolic icons (adwaita-icon-theme, CC BY-SA 3.0),
#                     light glyphs in N.png for dark looks, dark glyphs in Nd.png
#                     for light looks; also the arrow pairs of the toolbar
#                     configuration dialog (W white, D dark).
#   Toolbar_classic/  Tango's colour icons (tango-icon-theme, public domain),
#                     which read on dark and light backgrounds alike.
# The Toolbar/ set is also built into the program as the pictures a missing
# file falls back to.
# Used from app/CMakeLists.txt, beside the program's library that carries them.

find_program(PLOTVANE_RSVG_CONVERT rsvg-convert)
if(NOT PLOTVANE_RSVG_CONVERT)
  message(FATAL_ERROR "The toolbar's pictures need rsvg-convert (librsvg2-bin; scripts/install-deps installs it)")
endif()
set(PLOTVANE_ADWAITA_DIR /usr/share/icons/Adwaita/scalable CACHE PATH "Adwaita's scalable icons")
set(PLOTVANE_TANGO_DIR /usr/share/icons/Tango/scalable CACHE PATH "Tango's scalable icons")

# The tool's number (id - 100), then its Adwaita and its Tango icon.
set(PLOTVANE_TOOL_ICONS
  "0 actions/document-print-symbolic         actions/document-print"          # Beat Sheet
  "1 actions/document-send-symbolic          actions/go-up"                   # Export
  "2 categories/system-help-symbolic         apps/help-browser"               # Guide
  "3 status/dialog-information-symbolic      status/dialog-information"       # Ideas
  "4 actions/document-open-symbolic          actions/go-down"                 # Import
  "5 actions/document-properties-symbolic    actions/document-properties"     # Info
  "6 actions/document-new-symbolic           actions/document-new"            # New Idea
  "7 actions/document-save-symbolic          actions/document-save"           # Save
  "8 actions/document-print-preview-symbolic actions/document-print-preview"  # Structure
)
# The configuration dialog's arrows, from Adwaita.
set(PLOTVANE_ARROW_ICONS
  "btnUp    actions/go-up-symbolic"
  "btnDown  actions/go-down-symbolic"
  "btnLeft  actions/go-previous-symbolic"
  "btnRight actions/go-next-symbolic"
)

# Adwaita's symbolic icons are drawn in one grey: a style sheet recolours them.
set(icon_work ${CMAKE_CURRENT_BINARY_DIR}/toolbar-icons)
file(MAKE_DIRECTORY ${icon_work})
set(light_glyphs ${icon_work}/light-glyphs.css)
set(dark_glyphs ${icon_work}/dark-glyphs.css)
foreach(pair "light_glyphs;#ffffff" "dark_glyphs;#2e3436")
  list(GET pair 0 sheet)
  list(GET pair 1 colour)
  file(CONFIGURE OUTPUT ${${sheet}} CONTENT
       "svg { fill: ${colour}; }\n[fill=\"#2e3436\"], [fill=\"#2e3434\"] { fill: ${colour}; }\n")
endforeach()

set(modern_folder ${PLOTVANE_DIST_DIR}/Toolbar)
set(classic_folder ${PLOTVANE_DIST_DIR}/Toolbar_classic)
set(PLOTVANE_TOOLBAR_PICTURES "")
set(PLOTVANE_BUILTIN_TOOL_PICTURES "")

# pv_render_glyph(<output> <svg> <style sheet> <size> <glyph size>): a symbolic
# icon recoloured, centred on a transparent square.
function(pv_render_glyph output svg sheet size glyph)
  math(EXPR margin "(${size} - ${glyph}) / 2")
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${PLOTVANE_RSVG_CONVERT} -s ${sheet} -w ${glyph} -h ${glyph} --page-width ${size}
            --page-height ${size} --left ${margin} --top ${margin} -o ${output} ${svg}
    DEPENDS ${svg} ${sheet}
    COMMENT "Picture ${output}"
    VERBATIM)
  set_property(DIRECTORY APPEND PROPERTY PV_PICTURES ${output})
endfunction()

function(pv_render_colour output svg size)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${PLOTVANE_RSVG_CONVERT} -w ${size} -h ${size} -o ${output} ${svg}
    DEPENDS ${svg}
    COMMENT "Picture ${output}"
    VERBATIM)
  set_property(DIRECTORY APPEND PROPERTY PV_PICTURES ${output})
endfunction()

foreach(line IN LISTS PLOTVANE_TOOL_ICONS)
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(GET fields 0 number)
  list(GET fields 1 adwaita)
  list(GET fields 2 tango)
  foreach(source ${PLOTVANE_ADWAITA_DIR}/${adwaita}.svg ${PLOTVANE_TANGO_DIR}/${tango}.svg)
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "The toolbar picture ${number} needs ${source} "
                          "(adwaita-icon-theme and tango-icon-theme; scripts/install-deps installs them)")
    endif()
  endforeach()
  pv_render_glyph(${modern_folder}/${number}.png ${PLOTVANE_ADWAITA_DIR}/${adwaita}.svg ${light_glyphs} 64 44)
  pv_render_glyph(${modern_folder}/${number}d.png ${PLOTVANE_ADWAITA_DIR}/${adwaita}.svg ${dark_glyphs} 64 44)
  pv_render_colour(${classic_folder}/${number}.png ${PLOTVANE_TANGO_DIR}/${tango}.svg 64)
  pv_render_colour(${classic_folder}/${number}d.png ${PLOTVANE_TANGO_DIR}/${tango}.svg 64)
  list(APPEND PLOTVANE_BUILTIN_TOOL_PICTURES ${modern_folder}/${number}.png ${modern_folder}/${number}d.png)
endforeach()

foreach(line IN LISTS PLOTVANE_ARROW_ICONS)
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(GET fields 0 name)
  list(GET fields 1 adwaita)
  pv_render_glyph(${modern_folder}/${name}W.png ${PLOTVANE_ADWAITA_DIR}/${adwaita}.svg ${light_glyphs} 32 24)
  pv_render_glyph(${modern_folder}/${name}D.png ${PLOTVANE_ADWAITA_DIR}/${adwaita}.svg ${dark_glyphs} 32 24)
endforeach()

get_property(PLOTVANE_TOOLBAR_PICTURES DIRECTORY PROPERTY PV_PICTURES)
add_custom_target(pv_toolbar_pictures ALL DEPENDS ${PLOTVANE_TOOLBAR_PICTURES})
