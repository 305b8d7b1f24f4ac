# Writes a C++ source that defines every napi_* symbol that the library LIBRARY imports, each as a trap.
# Usage: cmake -DLIBRARY=... -DOUTPUT=... -P napi_stubs.cmake
execute_process(COMMAND nm -D -u ${LIBRARY} OUTPUT_VARIABLE imports COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "napi_[A-Za-z0-9_]+" names "${imports}")
list(REMOVE_DUPLICATES names)
set(source "// Generated: the Node functions that the media core imports. None of them is called.\n")
foreach(name ${names})
    string(APPEND source "extern \"C\" void ${name}() { __builtin_trap(); }\n")
endforeach()
file(WRITE ${OUTPUT} "${source}")
