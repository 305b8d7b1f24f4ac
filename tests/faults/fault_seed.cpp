/*
 * Takes the seed from DRAVIK_SEED when that reads as an unsigned number, and otherwise draws one,
 * then records it with the test.
 */
#include "fault_seed.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cstdio>

namespace dravik::test {

quint32 faultSeed()
{
    bool given = false;
    const quint32 seed = qEnvironmentVariable("DRAVIK_SEED").toUInt(&given);
    const quint32 chosen = given ? seed : QRandomGenerator::system()->generate();
    std::printf("seed %u (DRAVIK_SEED=%u replays this run)\n", chosen, chosen);
    // Flushed at once, so that the seed is still seen if the test crashes.
    std::fflush(stdout);
    testing::Test::RecordProperty("seed", std::to_string(chosen));
    return chosen;
}

} // namespace dravik::test
