/*
 * Makes a console and reopens stdout, then stderr, on it; a stream that can't be reopened takes
 * stdout's descriptor instead, so stdout goes first.
 */
#include "host/windows/debug_console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace dravik::host {
namespace {

void reopenOnConsole(FILE *stream, int descriptor)
{
    FILE *reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0)
        _dup2(_fileno(stdout), descriptor);
}

} // namespace

void openDebugConsole()
{
    if (!AllocConsole())
        return;
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio();
}

} // namespace dravik::host
