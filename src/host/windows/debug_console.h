// A console of the program's own for its output, for when it runs under a debugger without one.
#pragma once

namespace dravik::host {

// Nothing happens when no console can be had.
void openDebugConsole();

} // namespace dravik::host
