// The one function of the system's random number library that the media core imports, for systems that lack the
// library. It asks the system's preferred generator, as the system's own library does.
#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <climits>

extern "C" __declspec(dllexport) BOOL WINAPI ProcessPrng(PBYTE data, SIZE_T size)
{
    // The generator takes at most a ULONG's worth of bytes at a time.
    while (size > 0) {
        const auto part = ULONG(std::min<SIZE_T>(size, ULONG_MAX));
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, data, part, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            return FALSE;
        data += part;
        size -= part;
    }
    return TRUE;
}
