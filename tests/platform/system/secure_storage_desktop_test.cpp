/*
 * Writes a long non-ASCII value to the system's secret storage through one object, then reads and
 * removes it through another, so the value has to outlive its writer.
 */
#include "platform/folders.h"
#include "platform/secure_storage.h"
#include "support/wait.h"

namespace dravik::test {
namespace {

TEST(SecureStorage, KeepsValuesInTheKeyring)
{
    const QString value = QString("令牌").repeated(20'000);
    wait(systemSecureStorage({})->write("reads:组织", value));

    const auto storage = systemSecureStorage({});
    EXPECT_EQ(wait(storage->read("reads:组织")), value);
    wait(storage->remove("reads:组织"));
    // Removing a key that is already gone must not fail.
    wait(storage->remove("reads:组织"));
    EXPECT_EQ(wait(storage->read("reads:组织")), std::nullopt);
}

} // namespace
} // namespace dravik::test
