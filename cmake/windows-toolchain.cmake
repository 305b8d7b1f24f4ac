# Builds the program for 64-bit Windows with clang, against MinGW-w64's runtime and its posix libstdc++, on the
# libraries that scripts/windows-sdk cross-builds. The libraries' folder is DRAVIK_WINDOWS_SDK, found by asking the
# script when it is not given.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_target x86_64-w64-mingw32)
set(mingw_gcc /usr/lib/gcc/${mingw_target}/12-posix)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_CXX_COMPILER_TARGET ${mingw_target})
set(CMAKE_RC_COMPILER ${mingw_target}-windres)
set(CMAKE_CXX_FLAGS_INIT
    "-nostdinc++ -isystem ${mingw_gcc}/include/c++ -isystem ${mingw_gcc}/include/c++/${mingw_target} -isystem ${mingw_gcc}/include/c++/backward")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld --ld-path=/usr/lib/llvm-19/bin/ld.lld -L${mingw_gcc}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${CMAKE_EXE_LINKER_FLAGS_INIT}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${CMAKE_EXE_LINKER_FLAGS_INIT}")
set(CMAKE_CXX_STANDARD_LIBRARIES "-lpthread")

if(NOT DRAVIK_WINDOWS_SDK)
    execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows-sdk --path
        OUTPUT_VARIABLE DRAVIK_WINDOWS_SDK OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
set(DRAVIK_WINDOWS_SDK ${DRAVIK_WINDOWS_SDK} CACHE PATH "The cross-built Windows libraries")
set(DRAVIK_MINGW_RUNTIME ${mingw_gcc} /usr/${mingw_target}/lib CACHE INTERNAL "")

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${mingw_target} ${DRAVIK_WINDOWS_SDK})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's tools (moc, rcc, uic) are the build machine's.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
set(OPENSSL_USE_STATIC_LIBS ON)
