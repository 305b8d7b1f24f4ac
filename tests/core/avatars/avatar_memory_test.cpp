/*
 * Pins down the limits of the in-memory avatar store: 64 entries and a total size, with the least
 * recently used entry leaving first. Both reading an entry and replacing it make it the most
 * recent.
 */
#include "core/avatars/avatar_memory.h"

#include "support/wait.h"

namespace dravik::test {
namespace {

QString key(int index)
{
    return QString("m%1/a").arg(index);
}

TEST(AvatarMemory, EvictsTheLeastRecentlyUsedByCount)
{
    AvatarMemory memory;
    for (int index = 0; index < 64; ++index)
        memory.remember(key(index), "x");
    // Entry 0 is the oldest until this read; afterwards entry 1 is, and it is the one that the
    // 65th entry pushes out.
    ASSERT_TRUE(memory.find(key(0)));

    memory.remember(key(64), "x");
    EXPECT_EQ(memory.size(), 64);
    EXPECT_TRUE(memory.contains(key(0))) << "a read protects the entry";
    EXPECT_FALSE(memory.contains(key(1)));
    EXPECT_TRUE(memory.contains(key(64)));
}

TEST(AvatarMemory, EvictsByTotalSizeAndCountsReplacementsOnce)
{
    AvatarMemory memory;
    // Two such pictures, 12 MiB, fit, while three, 18 MiB, do not, so "c/1" forces one out long
    // before the count matters.
    const QByteArray sixMiB(6 * 1024 * 1024, 'x');
    memory.remember("a/1", sixMiB);
    memory.remember("b/1", sixMiB);
    memory.remember("a/1", sixMiB);
    EXPECT_EQ(memory.bytes(), 2 * sixMiB.size());

    memory.remember("c/1", sixMiB);
    EXPECT_FALSE(memory.contains("b/1")) << "the replaced entry became the most recent";
    EXPECT_TRUE(memory.contains("a/1"));
    EXPECT_EQ(memory.bytes(), 2 * sixMiB.size());
}

TEST(AvatarMemory, RemovesAMembersEntriesOnly)
{
    AvatarMemory memory;
    memory.remember("m1/a", "12");
    memory.remember("m1/b", "34");
    memory.remember("m10/a", "567");
    // The slash in the prefix keeps "m10/a" from matching. Of 2 + 2 + 3 bytes, 3 remain, so
    // removal has to lower the byte total too.
    memory.removeWithPrefix("m1/");
    EXPECT_EQ(memory.size(), 1);
    EXPECT_EQ(memory.bytes(), 3);
    EXPECT_EQ(memory.find("m10/a"), QByteArray("567"));
}

} // namespace
} // namespace dravik::test
