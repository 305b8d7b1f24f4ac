#include "core/state/account_caches.h"

#include "base/files.h"
#include "support/test_platform.h"
#include "support/wait.h"

#include <QFile>

namespace dravik::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class AccountCachesTest : public testing::Test {
protected:
    AccountCachesTest() { makeFolder(folder()); }

    QString folder() const { return platform.root.path() + "/databases"; }
    QString path(const QString &key) const { return folder() + "/" + key + ".db"; }

    // Writes the database and its write-ahead log, since a clean-up that left the -wal file behind
    // would leave account data on disk.
    void makeDatabase(const QString &key)
    {
        for (const auto &suffix : {"", "-wal"})
            writeFile(path(key) + suffix, "x");
    }

    bool exists(const QString &key) const { return QFile::exists(path(key)); }

    TestPlatform platform;
    MemoryStorage &storage = *platform.storage;
    // Shares its storage with the reference above, so a test can set the lists directly and see
    // what was written back.
    AccountCaches caches{platform.storage, folder()};
};

TEST_F(AccountCachesTest, CleanUpKeepsOnlyEnrolledAndSparedAccounts)
{
    for (const auto &key : {"one", "two", "enrolled", "spared"})
        makeDatabase(key);
    storage.values["organization_cache_accounts_v1"] = R"(["one","two","enrolled","spared"])";
    storage.values["terminal_history_accounts_v1"] = R"(["enrolled"])";

    // The argument spares one account for this call although it isn't enrolled; the cache list
    // afterwards holds the two accounts that were kept.
    wait(caches.clear("spared"));

    EXPECT_FALSE(exists("one"));
    EXPECT_FALSE(QFile::exists(path("one") + "-wal"));
    EXPECT_FALSE(exists("two"));
    EXPECT_TRUE(exists("enrolled"));
    EXPECT_TRUE(exists("spared"));
    EXPECT_EQ(storage.values["organization_cache_accounts_v1"], R"(["enrolled","spared"])");
}

TEST_F(AccountCachesTest, ClosedStoreIsDeletedUnlessEnrolledEvenWhenTheCacheListIsCorrupt)
{
    makeDatabase("closed");
    makeDatabase("enrolled");
    storage.values["organization_cache_accounts_v1"] = "{not json";
    storage.values["terminal_history_accounts_v1"] = R"(["enrolled"])";
    // A cache list that can't be parsed reads as empty and doesn't throw.
    EXPECT_THAT(wait(caches.cachedAccounts()), IsEmpty());

    // With the list unreadable, these notes are the sole way the clean-up learns of the two files.
    // The enrolled one is still kept, and the list is written anew with it.
    caches.noteClosed(path("closed"));
    caches.noteClosed(path("enrolled"));
    wait(caches.clear());

    EXPECT_FALSE(exists("closed"));
    EXPECT_TRUE(exists("enrolled"));
    EXPECT_EQ(storage.values["organization_cache_accounts_v1"], R"(["enrolled"])");
}

TEST_F(AccountCachesTest, CorruptEnrolledListDeletesNothing)
{
    // An object, a list with a number in it and a broken text: one wrong entry makes the whole
    // list corrupt, so "ok" isn't used alone.
    for (const auto &stored : {R"({"a":1})", R"(["ok",3])", "["}) {
        makeDatabase("one");
        storage.values["organization_cache_accounts_v1"] = R"(["one"])";
        storage.values["terminal_history_accounts_v1"] = stored;
        caches.noteClosed(path("one"));

        wait(caches.clear());
        // Enrolling must not replace the corrupt list with a new one: with just "two" in it, the
        // next clean-up would delete "one".
        wait(caches.enroll("two"));

        EXPECT_TRUE(exists("one")) << stored;
        EXPECT_EQ(storage.values["organization_cache_accounts_v1"], R"(["one"])");
        EXPECT_EQ(storage.values["terminal_history_accounts_v1"], stored);
    }
}

TEST_F(AccountCachesTest, KeysThatCouldNameAnotherPathAreNeverTouched)
{
    // The padding sign isn't part of an unpadded key, so this file stays although it exists and is
    // listed. "../outside" would resolve to the file written next, one level above the database
    // folder.
    makeDatabase("ab=");
    writeFile(platform.root.path() + "/outside.db", "x");
    storage.values["organization_cache_accounts_v1"] = R"(["ab=","../outside","a/b"])";

    wait(caches.clear());

    EXPECT_TRUE(exists("ab="));
    EXPECT_TRUE(QFile::exists(platform.root.path() + "/outside.db"));
}

TEST_F(AccountCachesTest, RegisteringAndEnrollingAddEachKeyOnce)
{
    wait(caches.registerStore("one", path("one")));
    wait(caches.registerStore("two", path("two")));
    // Registering "one" again adds no second entry and doesn't move it behind "two".
    wait(caches.registerStore("one", path("one")));
    wait(caches.enroll("two"));
    wait(caches.enroll("two"));

    EXPECT_THAT(wait(caches.cachedAccounts()), ElementsAre("one", "two"));
    EXPECT_EQ(storage.values["terminal_history_accounts_v1"], R"(["two"])");
}

TEST(AccountKeyTest, IsUnpaddedBase64UrlOfServerAndUser)
{
    // Twenty bytes are encoded here, which gives 27 characters once the padding sign is left out.
    EXPECT_EQ(accountKey("https://a.example", "u1"), "aHR0cHM6Ly9hLmV4YW1wbGV8dTE");
    // Ends in "-", where the standard Base64 alphabet has "+". Its other special sign is a slash,
    // which would split a file name built from the key.
    EXPECT_EQ(accountKey("https://x?", "~"), "aHR0cHM6Ly94P3x-");
}

} // namespace
} // namespace dravik::test
