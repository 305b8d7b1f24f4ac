/*
 * Drives a save-as flow with scripted steps, then copies real files in a temporary folder. The
 * flow tests build the steps as lambdas that append to one call log, so each test checks both the
 * result and the order of the steps behind it. Fixture members decide what the steps answer, and a
 * test changes them between runs. The copy tests go by the folder's contents afterwards: the bytes
 * of the destination, and the names left beside it.
 */
#include "base/async.h"
#include "base/files.h"
#include "core/media/save_as_flow.h"
#include "support/wait.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace dravik::test {
namespace {

// Gives back a task that has already failed with the error, so the flow meets the failure as the
// outcome of its download step.
template <class T, class E>
Task<T> failing(E error)
{
    const Completer<T> completer;
    completer.fail(std::move(error));
    return completer.task();
}

// The steps a screen would hand in, each answering as the test says and noting that it ran.
class SaveAsFlowTest : public testing::Test {
protected:
    // The lambdas capture the fixture and read its members when they are called, so a value set
    // before run() counts for that run. The log and the answers outlive the flow, which lives
    // inside run().
    SaveAsSteps steps()
    {
        return SaveAsSteps{
            .download =
                [this](FileRecord, std::optional<qint64> version, DownloadProgress,
                       std::shared_ptr<DownloadCancellation>) {
                    calls.append("download");
                    // Kept apart from the log, because the log entry doesn't say which version was
                    // asked for.
                    downloadedVersion = version;
                    // An empty function stands for a download that succeeds with a fixed cache
                    // path; a test sets it to make the download fail.
                    return downloaded ? downloaded() : ready(QString("/cache/f1/report.pdf"));
                },
            .chooseDestination =
                [this](QString suggested) {
                    calls.append("choose " + suggested);
                    return ready(chosen);
                },
            .exists =
                [this](QString) {
                    calls.append("exists");
                    return ready(present);
                },
            .confirmOverwrite =
                [this](QString) {
                    calls.append("confirm");
                    return ready(overwrite);
                },
            .copy =
                [this](QString source, QString destination) {
                    calls.append("copy " + source + " " + destination);
                    return ready();
                },
            .closeProgress =
                [this] {
                    calls.append("close");
                    return ready();
                },
        };
    }

    SaveAsResult run(const QJsonObject &file, std::optional<qint64> version = std::nullopt)
    {
        // The flow is a local, so wait() has to finish the task before this returns and destroys
        // it.
        SaveAsFlow flow(steps());
        return wait(flow.run(FileRecord(file), nullptr, nullptr, version));
    }

    std::function<Task<QString>()> downloaded;
    std::optional<QString> chosen = "/home/lin/report.pdf";
    bool present = false;
    bool overwrite = false;
    // Grows across runs within one test; a test clears it before it compares the steps of a later
    // run.
    QStringList calls;
    std::optional<qint64> downloadedVersion;
};

TEST_F(SaveAsFlowTest, SavesTheDownloadedVersionWhereTheUserChose)
{
    // No version is passed here, so the 3 in the file record is the one downloaded. Progress is
    // closed before the destination is asked for, and the existence check comes before the copy.
    const auto result = run({{"name", "report.pdf"}, {"version", 3}});
    EXPECT_EQ(result.status, SaveAsStatus::Saved);
    EXPECT_EQ(result.path, "/home/lin/report.pdf");
    EXPECT_EQ(downloadedVersion, 3);
    EXPECT_EQ(calls, QStringList({"download", "close", "choose report.pdf", "exists",
                                  "copy /cache/f1/report.pdf /home/lin/report.pdf"}));

    calls.clear();
    present = true;
    overwrite = true;
    // The explicit 5 wins over the record's 3. The record has no name, so the dialog is offered
    // 文件.
    EXPECT_EQ(run({{"version", 3}}, 5).status, SaveAsStatus::Saved);
    EXPECT_EQ(downloadedVersion, 5);
    // Skips "download" and "close" and takes the next three calls. With a file present, the
    // confirmation sits between the existence check and the copy.
    EXPECT_EQ(calls.mid(2, 3), QStringList({"choose 文件", "exists", "confirm"}));
}

TEST_F(SaveAsFlowTest, EveryOtherOutcomeComesBackAsAResult)
{
    // A record marked expired ends the flow before the first step, so the log stays empty.
    EXPECT_EQ(run({{"expired", true}}).status, SaveAsStatus::Expired);
    EXPECT_EQ(calls, QStringList());

    downloaded = [] { return failing<QString>(DownloadCancelled()); };
    EXPECT_EQ(run({}).status, SaveAsStatus::Cancelled);
    // The log is exact: after a cancelled download neither the progress step nor the destination
    // dialog runs.
    EXPECT_EQ(calls, QStringList({"download"}));

    // The same exception type gives two results: status 410 becomes Expired, while 500 becomes
    // Failed and carries the error for its text.
    downloaded = [] { return failing<QString>(ApiException(410, "gone", "文件已过期")); };
    EXPECT_EQ(run({}).status, SaveAsStatus::Expired);
    downloaded = [] { return failing<QString>(ApiException(500, "http_error", "请求失败（500）")); };
    const auto failed = run({});
    EXPECT_EQ(failed.status, SaveAsStatus::Failed);
    EXPECT_EQ(errorText(failed.error), "请求失败（500）");
    // Back to the successful download; otherwise the runs below would end at the 500 and not reach
    // the dialog.
    downloaded = nullptr;

    calls.clear();
    chosen = std::nullopt;
    EXPECT_EQ(run({}).status, SaveAsStatus::Cancelled);
    EXPECT_EQ(calls, QStringList({"download", "close", "choose 文件"}));

    calls.clear();
    chosen = "/home/lin/old.pdf";
    present = true;
    overwrite = false;
    EXPECT_EQ(run({}).status, SaveAsStatus::Cancelled);
    // The refused overwrite must stop the flow before the copy, or old.pdf would be replaced.
    EXPECT_FALSE(calls.last().startsWith("copy"));
}

class CopyFileExact : public testing::Test {
protected:
    QString path(const QString &name) const { return folder.filePath(name); }
    // Hidden entries and folders are listed too, so a temporary file left under a dotted name
    // would show up. QDir sorts by name by default, which fixes the order the tests compare.
    QStringList names() const
    {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder;
};

TEST_F(CopyFileExact, ReplacesTheDestinationWholeAndTouchesNothingBesideIt)
{
    // 3,000,003 bytes, with a tail unlike the filling, so a copy that loses its last part doesn't
    // compare equal.
    const QByteArray bytes = QByteArray(3'000'000, 'n') + "end";
    writeFile(path("source"), bytes);
    writeFile(path("saved.pdf"), "old");
    // This name is the destination plus ".part". The copy must not use it as its own temporary
    // file, or it would overwrite someone else's data.
    writeFile(path("saved.pdf.part"), "a paused download of its own");

    wait(copyFileExact(path("source"), path("saved.pdf")));
    EXPECT_EQ(readFile(path("saved.pdf")), bytes);
    EXPECT_EQ(readFile(path("saved.pdf.part")), "a paused download of its own");
    EXPECT_EQ(names(), QStringList({"saved.pdf", "saved.pdf.part", "source"}));
}

TEST_F(CopyFileExact, AFailingWriteOrRenameLeavesTheOldFileIntact)
{
    writeFile(path("source"), QByteArray(2'000'000, 's'));
    writeFile(path("saved.pdf"), "old");

    // A file system that takes no more than 1 MB of a file.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the test
    // process.
    rlimit limits{};
    getrlimit(RLIMIT_FSIZE, &limits);
    // Lowers the soft limit and keeps the hard one, since a process without privileges can't raise
    // a hard limit again. The source has 2,000,000 bytes, so its copy fails on the way.
    const rlimit small{.rlim_cur = 1'000'000, .rlim_max = limits.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    const auto write = failure<FileError>(copyFileExact(path("source"), path("saved.pdf")));
    // The limit holds for the whole process, so it goes back before the checks and the larger copy
    // below.
    setrlimit(RLIMIT_FSIZE, &limits);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(write.message().isEmpty());
    EXPECT_EQ(readFile(path("saved.pdf")), "old");
    // The partly written copy is gone as well: just the source and the old file remain.
    EXPECT_EQ(names(), QStringList({"saved.pdf", "source"}));

    // A folder of that name can't be replaced by a file: the rename fails, and the folder keeps what it holds.
    makeFolder(path("folder.pdf"));
    writeFile(path("folder.pdf/inside"), "kept");
    failure<FileError>(copyFileExact(path("source"), path("folder.pdf")));
    EXPECT_EQ(readFile(path("folder.pdf/inside")), "kept");
    EXPECT_EQ(names(), QStringList({"folder.pdf", "saved.pdf", "source"}));
}

} // namespace
} // namespace dravik::test
