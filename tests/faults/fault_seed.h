// The seed of a randomised fault test. It is printed, and DRAVIK_SEED=<number> replays a run.
#pragma once

#include <QtGlobal>

namespace dravik::test {

quint32 faultSeed();

} // namespace dravik::test
