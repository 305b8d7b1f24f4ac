/*
 * Tests the folder that holds avatar files: how names are built, when it is wiped and which files
 * it will read back. Callers ask for the root before they use a path, and that request is also
 * where an outstanding wipe is settled. A wipe that could not run is therefore not lost but
 * carried over to the next successful request for the root.
 */
#include "core/avatars/avatar_disk.h"

#include "base/files.h"
#include "support/test_platform.h"
#include "support/wait.h"

#include <QDir>

namespace dravik::test {
namespace {

// The disk asks for the support folder through a function, so a test can make the folder
// unavailable and available again by flipping m_supportAvailable while the same disk lives on.
class AvatarDiskTest : public testing::Test {
protected:
    QString cacheFolder() const { return m_support + "/avatar-cache"; }

    void leaveFile(const QString &relative, const QByteArray &bytes) const
    {
        const auto path = cacheFolder() + "/" + relative;
        makeFolder(QFileInfo(path).path());
        writeFile(path, bytes);
    }

    TestPlatform m_platform;
    QString m_support = m_platform.platform().folders.applicationSupport;
    bool m_supportAvailable = true;
    AvatarDisk m_disk{[this] {
        if (!m_supportAvailable)
            throw FileError("no folder");
        return m_support;
    }};
};

// The root, asked for by work that waited for the wipe: it resumes before the disk has put the ended wipe away.
Task<std::optional<QString>> rootOnceWiped(AvatarDisk &disk, Task<> wipe)
{
    co_await wipe;
    co_return co_await disk.root();
}

TEST(AvatarNames, KeepOnlySafeCharacters)
{
    EXPECT_EQ(avatarScope("https://im.example.cn", "u-1"), "aHR0cHM6Ly9pbS5leGFtcGxlLmNufHUtMQ");
    // Each character other than a letter, digit, hyphen or underscore turns into one underscore:
    // "/../" becomes four, and the space and 维 one each. No dot or slash of an id survives, so an
    // id cannot lead out of its scope folder.
    EXPECT_EQ(avatarDiskKey("scope", "team/../a:b 维", "v_1-A"), "scope/team____a_b__/v_1-A.img");
}

TEST_F(AvatarDiskTest, WipesAFolderThatWasNotUsedInThisRun)
{
    leaveFile("earlier-account/m1/a.img", "old");
    // Nothing has asked for the root yet, so the wipe must find the folder on its own and clear
    // what an earlier run left there.
    wait(m_disk.wipe());
    EXPECT_EQ(m_disk.knownRoot(), cacheFolder());
    EXPECT_TRUE(QDir(cacheFolder()).isEmpty());
}

TEST_F(AvatarDiskTest, GivesTheRootAtOnceWhenAWipeHasJustEnded)
{
    leaveFile("earlier-account/m1/a.img", "old");
    const auto root = rootOnceWiped(m_disk, m_disk.wipe());
    EXPECT_EQ(wait(root), cacheFolder());
    EXPECT_TRUE(QDir(cacheFolder()).isEmpty());
}

TEST_F(AvatarDiskTest, WipesBeforeTheNextUseWhenTheWipeCouldNotRun)
{
    leaveFile("earlier-account/m1/a.img", "old");
    m_supportAvailable = false;
    // The wipe ends without an error although the folder could not be named, and the debt is
    // remembered.
    wait(m_disk.wipe());
    // While the wipe is owed and impossible, no root is given, so nobody can read the earlier
    // account's files.
    EXPECT_EQ(wait(m_disk.root()), std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(cacheFolder() + "/earlier-account"));

    m_supportAvailable = true;
    // This request first makes up for the wipe and then returns the path.
    EXPECT_EQ(wait(m_disk.root()), cacheFolder());
    EXPECT_TRUE(QDir(cacheFolder()).isEmpty());
    leaveFile("now/m1/a.img", "new");
    EXPECT_EQ(wait(m_disk.root()), cacheFolder());
    EXPECT_TRUE(QFileInfo::exists(cacheFolder() + "/now/m1/a.img")) << "only the first use wipes";
}

TEST_F(AvatarDiskTest, ReadsOnlyFilesOfAPlausibleSize)
{
    const auto root = wait(m_disk.root()).value();
    const struct {
        qint64 size;
        bool used;
    } cases[] = {{0, false}, {1, true}, {2 * 1024 * 1024, true}, {2 * 1024 * 1024 + 1, false}};
    for (const auto &each : cases) {
        const auto path = root + "/s/m/" + QString::number(each.size) + ".img";
        // The folders s/m do not exist before the first write, so write() has to create them. It
        // takes each size; the limit of 1 to 2,097,152 bytes is applied on reading.
        wait(m_disk.write(path, QByteArray(each.size, 'x')));
        EXPECT_EQ(wait(m_disk.read(path)).has_value(), each.used) << each.size;
    }
    EXPECT_EQ(wait(m_disk.read(root + "/s/m/missing.img")), std::nullopt);

    // The path is a folder here, and remove() takes it away together with the files inside.
    wait(m_disk.remove(root + "/s/m"));
    EXPECT_FALSE(QFileInfo::exists(root + "/s/m"));
}

} // namespace
} // namespace dravik::test
