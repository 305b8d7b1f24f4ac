/*
 * Starting the engine gives a false result, and doesn't throw, when its data folder is empty or
 * doesn't exist.
 */
#include "engine/engine.h"

#include <QTemporaryDir>

namespace dravik::test {
namespace {

TEST(Engine, GivesNothingWithoutTheApplicationLibrary)
{
    const QTemporaryDir empty;
    int argc = 1;
    char name[] = "dravik";
    char *argv[] = {name, nullptr};
    EXPECT_FALSE(engine::Engine::start(argc, argv, {.dataFolder = empty.path().toStdString()}));
    EXPECT_FALSE(engine::Engine::start(argc, argv, {.dataFolder = empty.filePath("missing").toStdString()}));
}

} // namespace
} // namespace dravik::test
