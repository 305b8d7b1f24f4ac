# The real-time media core: its request schema, generated from the npm package at build time, and the core's library
# with a small library of the Node symbols it imports, both placed beside the application library. Nothing of it is
# loaded before the first call.

set(livekit_package ${DRAVIK_NODE_MODULES}/@livekit/rtc-ffi-bindings)
set(livekit_native ${DRAVIK_NODE_MODULES}/@livekit/rtc-ffi-bindings-linux-x64-gnu/rtc-node.linux-x64-gnu.node)
set(livekit_folder ${PROJECT_BINARY_DIR}/livekit)
set(livekit_schema ${CMAKE_CURRENT_LIST_DIR}/livekit_schema.cjs)
file(MAKE_DIRECTORY ${livekit_folder}/livekit)

add_custom_command(
    OUTPUT ${livekit_folder}/livekit/ffi.pb.cc ${livekit_folder}/livekit/ffi.pb.h
    COMMAND node ${livekit_schema} ${DRAVIK_NODE_MODULES} > ${livekit_folder}/livekit/ffi.proto
    COMMAND protobuf::protoc -I${livekit_folder} --cpp_out=${livekit_folder} ${livekit_folder}/livekit/ffi.proto
    DEPENDS ${livekit_schema} ${livekit_package}/package.json
    COMMENT "Generating the media core's request schema"
    VERBATIM)

add_library(livekit_schema STATIC ${livekit_folder}/livekit/ffi.pb.cc)
set_target_properties(livekit_schema PROPERTIES AUTOMOC OFF)
target_compile_options(livekit_schema PRIVATE -w)
target_include_directories(livekit_schema SYSTEM PUBLIC ${livekit_folder})
target_link_libraries(livekit_schema PUBLIC protobuf::libprotobuf-lite)

if(WIN32)
    # The same version's build for Windows, which scripts/setup installs apart from the build machine's packages.
    # It imports no Node functions there.
    set(livekit_windows ${PROJECT_SOURCE_DIR}/third_party/windows/node_modules/@livekit)
    set(livekit_native ${livekit_windows}/rtc-ffi-bindings-win32-x64-msvc/rtc-node.win32-x64-msvc.node)
    if(NOT EXISTS ${livekit_native})
        message(FATAL_ERROR "The media core's Windows build is missing: run scripts/setup windows")
    endif()
    add_custom_command(
        OUTPUT ${PROJECT_BINARY_DIR}/data/livekit_core.so
        COMMAND ${CMAKE_COMMAND} -E copy ${livekit_native} ${PROJECT_BINARY_DIR}/data/livekit_core.so
        DEPENDS ${livekit_native}
        VERBATIM)
    add_custom_target(livekit_core DEPENDS ${PROJECT_BINARY_DIR}/data/livekit_core.so)
    return()
endif()

# The core is a Node add-on linked to resolve its napi_* imports at load; none of them is ever called.
add_custom_command(
    OUTPUT ${livekit_folder}/napi_stubs.cpp
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=${livekit_native} -DOUTPUT=${livekit_folder}/napi_stubs.cpp
        -P ${CMAKE_CURRENT_LIST_DIR}/napi_stubs.cmake
    DEPENDS ${livekit_native} ${CMAKE_CURRENT_LIST_DIR}/napi_stubs.cmake
    COMMENT "Listing the media core's Node imports"
    VERBATIM)
add_library(livekit_napi_stubs SHARED ${livekit_folder}/napi_stubs.cpp)
set_target_properties(livekit_napi_stubs PROPERTIES AUTOMOC OFF CXX_VISIBILITY_PRESET default
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/data OUTPUT_NAME livekit_napi)
target_compile_options(livekit_napi_stubs PRIVATE -w -fno-sanitize=all)
target_link_options(livekit_napi_stubs PRIVATE -fno-sanitize=all)

add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/data/livekit_core.so
    COMMAND ${CMAKE_COMMAND} -E copy ${livekit_native} ${PROJECT_BINARY_DIR}/data/livekit_core.so
    DEPENDS ${livekit_native}
    VERBATIM)
add_custom_target(livekit_core DEPENDS ${PROJECT_BINARY_DIR}/data/livekit_core.so)
add_dependencies(livekit_core livekit_napi_stubs)
