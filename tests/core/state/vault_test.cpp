/*
 * Checks that the vault calls turn storage that fails or hangs into an ordinary result: nothing
 * for a read, false for a write. The test moves from working storage to a broken key, then to
 * storage that hangs under a clock moved by hand.
 */
#include "core/state/vault.h"

#include "support/manual_clock.h"
#include "support/test_platform.h"
#include "support/wait.h"

namespace dravik::test {
namespace {

// Secure storage that never answers.
class StuckStorage : public SecureStorage {
public:
    Task<std::optional<QString>> read(QString) override { return m_never.task(); }
    Task<> write(QString, QString) override { return m_silence.task(); }
    Task<> remove(QString) override { return m_silence.task(); }

private:
    // Neither completer is ever completed, so the tasks taken from them stay pending.
    Completer<std::optional<QString>> m_never;
    Completer<> m_silence;
};

TEST(Vault, ReadsAFailureOrAStallAsAbsentAndNeverFails)
{
    TestPlatform platform;
    platform.storage->values["k"] = "v";
    EXPECT_EQ(wait(vaultRead(platform.storage, "k")), "v");
    EXPECT_TRUE(wait(vaultWrite(platform.storage, "w", "1")));
    EXPECT_TRUE(wait(vaultDelete(platform.storage, "k")));
    EXPECT_FALSE(platform.storage->values.contains("k"));

    platform.storage->brokenKeys.insert("w");
    EXPECT_EQ(wait(vaultRead(platform.storage, "w")), std::nullopt);
    EXPECT_FALSE(wait(vaultWrite(platform.storage, "w", "2")));
    EXPECT_EQ(platform.storage->values["w"], "1");

    ManualClock clock;
    const auto stuck = std::make_shared<StuckStorage>();
    const auto read = vaultRead(stuck, "k");
    const auto write = vaultWrite(stuck, "k", "v");
    // Both calls are already pending, so one advance covers both; the limit falls at exactly
    // kVaultTimeout, not a millisecond sooner.
    clock.advance(kVaultTimeout - 1ms);
    EXPECT_FALSE(read.done());
    clock.advance(1ms);
    EXPECT_EQ(wait(read), std::nullopt);
    EXPECT_FALSE(wait(write));
}

} // namespace
} // namespace dravik::test
