/*
 * Builds a folder tree with set modification times and a link to a second folder, then runs the
 * purge over f1 and afterwards over the root. Both the returned count and what still exists are
 * checked. The order matters: the first run takes what is old enough in f1, so the second must
 * count 0, which shows that none of the entries left qualifies.
 */
#include "base/files.h"
#include "core/media/partial_purge.h"
#include "support/manual_clock.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

TEST(PartialPurge, DeletesPartialDownloadsAWeekOldAndNothingElse)
{
    const ManualClock clock;
    const QTemporaryDir folder;
    const QTemporaryDir outside;
    const auto make = [&](const QString &name, int daysOld) {
        const QString path = name.startsWith('/') ? name : folder.filePath(name);
        makeFolder(QFileInfo(path).absolutePath());
        writeFile(path, "x");
        // The time is set after the write, because writing would move it back to the present.
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(now().addDays(-daysOld), QFileDevice::FileModificationTime);
    };
    make("f1/1/old.bin.part", 8);
    make("f1/1/old.bin.part.json", 8);
    make("f2/3/recent.bin.part", 6);
    make("f2/3/old.bin", 8);
    make("old.partial", 8);
    // A whole-file transfer's own folder goes once neither it nor its body has changed for as long.
    make("f1/2/.download-Ab12Cd/body", 8);
    make("f2/4/.download-Ef34Gh/body", 6);
    // Empty but just created, so the folder's own time has to keep it.
    QDir().mkpath(folder.filePath("f2/5/.download-Ij56Kl"));
    make("f2/4/download-kept/body", 8);
    // Links are not followed out of the folder.
    make(outside.filePath("linked.part"), 8);
    QFile::link(outside.path(), folder.filePath("f3"));

    // The three are the part, its .json record and the .download- folder, which counts once
    // together with its body.
    EXPECT_EQ(wait(purgeStalePartialDownloads(folder.filePath("f1"))), 3);
    EXPECT_FALSE(QFile::exists(folder.filePath("f1/1/old.bin.part")));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("f1/2/.download-Ab12Cd")));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("f1/2")));
    EXPECT_EQ(wait(purgeStalePartialDownloads(folder.path())), 0);
    EXPECT_TRUE(QFile::exists(folder.filePath("f2/3/recent.bin.part")));
    EXPECT_TRUE(QFile::exists(folder.filePath("f2/3/old.bin")));
    EXPECT_TRUE(QFile::exists(folder.filePath("old.partial")));
    EXPECT_TRUE(QFile::exists(folder.filePath("f2/4/.download-Ef34Gh/body")));
    EXPECT_TRUE(QFile::exists(folder.filePath("f2/4/download-kept/body")));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("f2/5/.download-Ij56Kl")));
    EXPECT_TRUE(QFile::exists(outside.filePath("linked.part")));
    // A folder that doesn't exist gives 0, not a failure.
    EXPECT_EQ(wait(purgeStalePartialDownloads(folder.filePath("missing"))), 0);
}

} // namespace
} // namespace dravik::test
