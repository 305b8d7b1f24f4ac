// What the real-time media core needs loaded before it, which differs by system: on Linux stand-ins for the Node
// functions that it imports, on Windows a source of random numbers where the system lacks the one it imports.
#pragma once

#include <QString>

namespace dravik {

// Loads it from the core's folder, for the rest of the process. Throws a StateError when it cannot be loaded.
void loadMediaCoreSupport(const QString &folder);

} // namespace dravik
