# How folders become targets.

# A precompiled header that targets share through dravik_use_headers().
function(dravik_precompile name)
    cmake_parse_arguments(arg "" "" "HEADERS;LIBRARIES" ${ARGN})
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/${name}.cpp CONTENT "")
    add_library(${name} OBJECT ${PROJECT_BINARY_DIR}/${name}.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${name} PUBLIC ${arg_LIBRARIES})
    target_precompile_headers(${name} PRIVATE ${arg_HEADERS})
endfunction()

function(dravik_use_headers target headers)
    get_target_property(libraries ${headers} LINK_LIBRARIES)
    target_link_libraries(${target} PRIVATE ${libraries})
    target_precompile_headers(${target} REUSE_FROM ${headers})
endfunction()

# Lets the target, and whatever links it, include "<folder's name>/...". Nothing else of the tree is reachable that
# way, so an include against the direction of the layers fails to compile.
function(dravik_expose_folder target folder)
    get_filename_component(name ${folder} NAME)
    set(root ${PROJECT_BINARY_DIR}/include/${name})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${folder} ${root}/${name} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
endfunction()

# Makes a static library of the folder with the layer's name: every source in it, but for the subfolders in EXCLUDE.
# Each subfolder is compiled as a unit of its own, so that a changed header reruns moc for its neighbours only.
function(dravik_layer name)
    cmake_parse_arguments(arg "" "HEADERS" "PUBLIC;PRIVATE;EXCLUDE" ${ARGN})
    set(folder ${CMAKE_CURRENT_SOURCE_DIR}/${name})
    add_library(${name} STATIC ${PROJECT_BINARY_DIR}/${arg_HEADERS}.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
    dravik_expose_folder(${name} ${folder})

    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/*.cpp ${folder}/*.h)
    foreach(excluded ${arg_EXCLUDE})
        list(FILTER sources EXCLUDE REGEX "^${excluded}/")
    endforeach()
    foreach(source ${sources})
        string(REGEX MATCH "^[^/]+/" subfolder ${source})
        string(REPLACE "/" "_" subfolder "${subfolder}")
        set(unit ${name}_${subfolder}objects)
        if(NOT TARGET ${unit})
            add_library(${unit} OBJECT ${PROJECT_BINARY_DIR}/${arg_HEADERS}.cpp)
            target_link_libraries(${unit} PRIVATE ${arg_PUBLIC} ${arg_PRIVATE})
            dravik_expose_folder(${unit} ${folder})
            dravik_use_headers(${unit} ${arg_HEADERS})
            target_sources(${name} PRIVATE $<TARGET_OBJECTS:${unit}>)
        endif()
        target_sources(${unit} PRIVATE ${folder}/${source})
    endforeach()
endfunction()
