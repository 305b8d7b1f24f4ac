# The language, the warnings and the sanitizers.

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
    message(FATAL_ERROR "dravik needs clang 19 or later: g++ 12 miscompiles ordinary coroutines. Use a preset.")
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_AUTOMOC ON)
# moc reads headers only, so it needn't wait for the layers below to be built.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers)
# With these, ccache can serve the precompiled headers and what is built on them.
add_compile_options("SHELL:-Xclang -fno-pch-timestamp" -fdebug-compilation-dir=.)

if(NOT WIN32)
    # Not CMake's own switch, which would give programs -fPIE and so a precompiled header of their own.
    add_compile_options(-fPIC)
    add_link_options(-fuse-ld=mold -Wl,--as-needed)
    # Static initializers together rather than one in each object's code: otherwise running them at load touches
    # pages all over a library, and each of those pages stays resident.
    add_link_options(-Wl,-z,keep-text-section-prefix)
endif()

if(DRAVIK_SANITIZE)
    set(sanitizers -fsanitize=address,undefined -fno-sanitize=vptr,function -fno-sanitize-recover=all)
    add_compile_options(${sanitizers} -fno-omit-frame-pointer)
    add_link_options(${sanitizers})
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()
