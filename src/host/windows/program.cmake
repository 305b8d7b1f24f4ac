# The program dravik.exe: the host's window and entry, with its icon, manifest and version as resources.

enable_language(RC)
set(DRAVIK_BUILD_NUMBER 20)
set(DRAVIK_FILE_VERSION ${PROJECT_VERSION}.${DRAVIK_BUILD_NUMBER})
string(REPLACE "." "," DRAVIK_VERSION_COMMAS ${DRAVIK_FILE_VERSION})
set(DRAVIK_VERSION_TEXT ${PROJECT_VERSION}+${DRAVIK_BUILD_NUMBER} CACHE INTERNAL "The version as the program shows it")

set(resources ${PROJECT_BINARY_DIR}/host_resources)
set(DRAVIK_ICON ${resources}/dravik.ico)
set(DRAVIK_MANIFEST ${resources}/dravik.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/dravik.manifest ${DRAVIK_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/dravik.rc.in ${resources}/dravik.rc @ONLY)
add_custom_command(
    OUTPUT ${DRAVIK_ICON}
    COMMAND convert -background none ${CMAKE_CURRENT_LIST_DIR}/app_icon.svg -define icon:auto-resize=256,64,48,32,24,16
        ${DRAVIK_ICON}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/app_icon.svg
    COMMENT "Drawing the program's icon"
    VERBATIM)
set_source_files_properties(${resources}/dravik.rc PROPERTIES OBJECT_DEPENDS "${DRAVIK_ICON};${DRAVIK_MANIFEST}")

# All of the program but its entry and resources, so that tests can make its window.
file(GLOB host_windows_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h)
list(FILTER host_windows_sources EXCLUDE REGEX "/main\\.cpp$")
add_library(host_windows STATIC ${host_windows_sources})
target_compile_definitions(host_windows PUBLIC UNICODE _UNICODE)
target_link_libraries(host_windows PUBLIC host user32 gdi32 shell32 shcore dwmapi ole32 advapi32)

add_executable(dravik WIN32 ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${resources}/dravik.rc)
target_link_libraries(dravik PRIVATE host_windows)
target_link_options(dravik PRIVATE -municode)
set_target_properties(dravik PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
add_dependencies(dravik app)
file(WRITE ${PROJECT_BINARY_DIR}/host_resources/version.txt ${DRAVIK_VERSION_TEXT})
