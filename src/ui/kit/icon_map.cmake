# Copies the icon font and writes its names with their codepoints, one "name hex" a line.

file(MAKE_DIRECTORY ${OUTPUT})
file(COPY_FILE ${PACKAGE}/fonts/materialdesignicons-webfont.ttf ${OUTPUT}/icons.ttf)

file(STRINGS ${PACKAGE}/scss/_variables.scss lines REGEX "^ *\"[a-z0-9-]+\": [0-9A-F]+,?$")
set(map "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^ *\"([a-z0-9-]+)\": ([0-9A-F]+),?$" "\\1 \\2\n" entry "${line}")
    string(APPEND map "${entry}")
endforeach()
file(WRITE ${OUTPUT}/codepoints.txt "${map}")
