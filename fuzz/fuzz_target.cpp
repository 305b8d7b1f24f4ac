/*
 * Holds one name-to-entry map that static Registration objects fill before main() and targets()
 * reads.
 */
#include "fuzz_target.h"

namespace dravik::fuzz {

namespace {

std::map<QString, Entry> &registry()
{
    // Built on first use, so it exists whichever file's static registration runs first.
    static std::map<QString, Entry> entries;
    return entries;
}

} // namespace

const std::map<QString, Entry> &targets()
{
    return registry();
}

Registration::Registration(const char *name, Entry entry)
{
    registry().emplace(QString::fromLatin1(name), entry);
}

} // namespace dravik::fuzz
