// The entry of one fuzz target: it takes the bytes of one input and must neither crash, throw out nor hang on any.
// libFuzzer feeds a target's program; the tests feed every target the files of its corpus through the same entry.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <map>

namespace dravik::fuzz {

using Entry = void (*)(QByteArrayView input);

// Every target linked into the program, by the name of its corpus folder.
const std::map<QString, Entry> &targets();

struct Registration {
    Registration(const char *name, Entry entry);
};

} // namespace dravik::fuzz

// Defines the entry of the target whose corpus is fuzz/corpus/NAME.
#define DRAVIK_FUZZ_TARGET(NAME)                                                                                       \
    static void fuzzEntry(QByteArrayView input);                                                                       \
    static const ::dravik::fuzz::Registration fuzzRegistration(NAME, fuzzEntry);                                       \
    static void fuzzEntry(QByteArrayView input)
