// libFuzzer's side of one target's program: an application object for Qt, then every input to the one entry.

#include "fuzz_target.h"

#include <QApplication>

#include <cstdlib>

extern "C" [[gnu::visibility("default")]] const char *__lsan_default_suppressions() // NOLINT
{
    return "leak:libfontconfig\nleak:libfreetype\nleak:libglib-2.0\nleak:libQt6Gui\n";
}

extern "C" [[gnu::visibility("default")]] int LLVMFuzzerInitialize(int *argc, char ***argv) // NOLINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives until the program ends, as Qt wants of it.
    static QApplication application(*argc, *argv);
    if (dravik::fuzz::targets().size() != 1)
        std::abort();
    return 0;
}

extern "C" [[gnu::visibility("default")]] int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto entry = dravik::fuzz::targets().begin()->second;
    entry(QByteArrayView(data, static_cast<qsizetype>(size)));
    return 0;
}
