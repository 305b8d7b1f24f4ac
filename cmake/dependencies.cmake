# The libraries that are linked. scripts/setup installs them.

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network)
find_package(OpenSSL 3 REQUIRED)
find_package(SQLite3 REQUIRED)
find_library(MD4C_LIBRARY md4c REQUIRED)
find_package(Protobuf REQUIRED)

if(NOT WIN32)
    find_package(Qt6 6.4 REQUIRED COMPONENTS WebSockets)
    find_package(Qt6Keychain REQUIRED)
endif()

set(DRAVIK_NODE_MODULES ${PROJECT_SOURCE_DIR}/third_party/node_modules)
