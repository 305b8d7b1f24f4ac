# The icon font: its glyphs and the map of their names, taken from the npm package at build time into a resource.

set(icon_package ${DRAVIK_NODE_MODULES}/@mdi/font)
set(icon_folder ${PROJECT_BINARY_DIR}/kit_icons)

add_custom_command(
    OUTPUT ${icon_folder}/icons.ttf ${icon_folder}/codepoints.txt
    COMMAND ${CMAKE_COMMAND} -DPACKAGE=${icon_package} -DOUTPUT=${icon_folder}
        -P ${CMAKE_CURRENT_LIST_DIR}/icon_map.cmake
    DEPENDS ${icon_package}/fonts/materialdesignicons-webfont.ttf ${icon_package}/scss/_variables.scss
        ${CMAKE_CURRENT_LIST_DIR}/icon_map.cmake
    COMMENT "Taking the icon font"
    VERBATIM)
set_source_files_properties(${icon_folder}/icons.ttf ${icon_folder}/codepoints.txt PROPERTIES GENERATED TRUE)

# Stored uncompressed, so that the font is used where the library holds it instead of unpacked into a copy.
qt_add_resources(ui kit_icons
    PREFIX /kit/icons
    OPTIONS -no-compress
    BASE ${icon_folder}
    FILES ${icon_folder}/icons.ttf ${icon_folder}/codepoints.txt)
