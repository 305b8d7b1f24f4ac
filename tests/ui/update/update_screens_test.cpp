// The installed-release summary, the release notes page and the client update's dialogs, on the home screen of a
// signed-in administrator against the stand-in service over TLS.
#include "../profile/profile_fixture.h"

#include "core/state/release_notes.h"
#include "support/screenshots.h"
#include "support/wait.h"
#include "ui/kit/button.h"
#include "ui/kit/dialog.h"
#include "ui/kit/label.h"
#include "ui/kit/progress.h"
#include "ui/kit/tile.h"
#include "ui/profile/profile_tab.h"
#include "ui/update/installed_release_summary.h"
#include "ui/update/release_notes_page.h"
#include "ui/update/update_download_dialog.h"

#include <QDir>

namespace dravik::test {
namespace {

using standin::Fault;

// Where the service serves the archive of the published update. The file name has to stay the same
// as the one given to setArchive() below.
constexpr auto kArchivePath = "/downloads/velmaro-windows-0.7.0.zip";

class UpdateScreensTest : public ProfileFixture {
protected:
    UpdateScreensTest()
    {
        // The installed version, with one limitation; the older release below has none. The page
        // test finds them as release-1 and release-2, so the order of these calls matters.
        releases().addRelease("0.6.9+20", "消息撤回与文件夹", {"支持撤回两分钟内发送的消息", "组织文件支持文件夹"},
                              {"撤回后对方仍可能已看到通知"}, "2026-03-01");
        releases().addRelease("0.6.8", "更稳的重连", {"断网恢复后自动补齐消息"}, {}, "2026-02-01");
    }

    standin::Releases &releases() { return m_service.releases(); }
    QString updatesFolder() const { return m_platform.platform().folders.applicationSupport + "/updates"; }
    // Also empty while the folder doesn't exist. Files of any name count, so a partial download
    // left behind would show up.
    QStringList updateFiles() const { return QDir(updatesFolder()).entryList(QDir::Files); }

    // Waits for the entry of that name to come on top.
    template <class T = Entry>
    T *waitForTop(const QString &name)
    {
        // Entries open asynchronously, and there may be none on top yet, hence the null check
        // inside the wait.
        waitUntil([&] { return top() && top()->objectName() == name; });
        return top<T>();
    }
    void waitForNoDialog()
    {
        // Asks for the bare root page, so a page left open over it keeps this waiting just as a
        // dialog does.
        waitUntil([&] { return top() == &rootPage(); });
    }
    QStringList visibleButtons() const
    {
        QStringList labels;
        for (Button *button : top()->findChildren<Button *>()) {
            // Judged relative to the top entry, so buttons the entry itself hides are left out,
            // whatever the state of the window around it. Tests compare the list in order.
            if (button->isVisibleTo(top()))
                labels.append(button->label());
        }
        return labels;
    }
    // The label must exist in the top entry, since the pointer isn't checked. A hidden label gives
    // its text too.
    QString text(const QString &name) const { return top()->findChild<Label *>(name)->text(); }
    // Announces the current m_archive as 0.7.0. A test that wants a bad download replaces the
    // served archive afterwards and so leaves the announcement as it was.
    void publishUpdate() { releases().publishUpdate("0.7.0", m_archive); }

    // 4 + 200,000 = 200,004 bytes. The failure test derives from it one archive of equal size with
    // other content and one that is a byte longer.
    QByteArray m_archive = QByteArray("PK\x03\x04", 4) + QByteArray(200'000, 'v');
};

TEST_F(UpdateScreensTest, TheSummaryShowsOnceAndThenTheUpdateIsOfferedAndIgnored)
{
    publishUpdate();
    openTab(0);
    auto *summary = waitForTop<Dialog>("installed-release-summary");
    // Broken only once the dialog is up, so the fault meets the saving and not the steps that led
    // to the summary.
    m_platform.storage->brokenKeys.insert(ReleaseNotes::seenKey());
    EXPECT_EQ(summary->title(), "已更新至 0.6.9+20");
    EXPECT_EQ(text("installed-release-title"), "消息撤回与文件夹");
    EXPECT_NE(summary->findChild<Label *>("release-limitations-heading"), nullptr);
    settle();
    saveScreenshots(*m_window, "installed-release-summary");

    // A failed save keeps the dialog, and the next press saves.
    pressDialogButton("知道了");
    waitUntil([&] { return summary->error() == "无法保存已阅状态，请重试"; });
    // The button is still there after the failure, so the user can try again.
    EXPECT_EQ(visibleButtons(), QStringList{"知道了"});
    m_platform.storage->brokenKeys.clear();
    pressDialogButton("知道了");

    // Summary and update are both due on this home screen; the prompt has to wait until the
    // summary is acknowledged and saved.
    auto *prompt = waitForTop<Dialog>("client-update-prompt");
    // The same mark that other tests store beforehand to keep the summary away.
    EXPECT_EQ(m_platform.storage->values.value(ReleaseNotes::seenKey()), "1");
    EXPECT_EQ(prompt->title(), "发现新版本 0.7.0");
    EXPECT_EQ(visibleButtons(), (QStringList{"忽略此版本", "稍后", "下载更新"}));
    settle();
    saveScreenshots(*m_window, "client-update-prompt");
    pressDialogButton("忽略此版本");
    waitForNoDialog();
    waitUntil([&] { return !notice().isEmpty(); });
    EXPECT_EQ(notice(), "已忽略 0.7.0，可在“我 → 版本更新”中查看或手动更新");
    EXPECT_EQ(m_platform.storage->values.value("update_ignored_version:windows"), "0.7.0");
    // Ignoring a version silences the prompt, not the entry, which goes on naming it.
    EXPECT_EQ(profileEntry("client-update")->subtitle(), "发现新版本 0.7.0 · 当前 0.6.9+20");

    // A new home screen in the same run neither summarises nor prompts again.
    server().clearLog();
    showHome();
    settle();
    EXPECT_EQ(top(), &rootPage());
    // No manifest request at all: the check itself is not repeated, rather than its result being
    // kept quiet.
    EXPECT_TRUE(server().logged("GET", "/downloads/desktop-manifest.json").isEmpty());
}

TEST_F(UpdateScreensTest, AnIgnoredVersionIsSilentAutomaticallyAndTheEntryDownloadsItWithoutTheToken)
{
    publishUpdate();
    // With the summary seen and the version ignored, nothing is left that could open by itself.
    m_platform.storage->values.insert(ReleaseNotes::seenKey(), "1");
    m_platform.storage->values.insert("update_ignored_version:windows", "0.7.0");
    openTab(5);
    // The subtitle names the version only after the check has found it, so a missing prompt below
    // can't be due to a check still running.
    waitUntil([&] { return profileEntry("client-update")->subtitle().startsWith("发现新版本 0.7.0"); });
    EXPECT_EQ(top(), &rootPage());

    click(profileEntry("client-update"));
    waitForTop("client-update-prompt");
    // Opened by hand for a version already ignored, the prompt has neither the ignore button nor
    // its hint.
    EXPECT_EQ(visibleButtons(), (QStringList{"稍后", "下载更新"}));
    EXPECT_EQ(top()->findChild<Label *>("client-update-ignore-hint"), nullptr);

    // Set after the check, since the pattern matches the manifest as well as the archive. The
    // download then hangs until the clock is advanced.
    server().faultRoute("GET", "/downloads/{file}", Fault::delayBy(1s));
    pressDialogButton("下载更新");
    auto *dialog = waitForTop<UpdateDownloadDialog>("update-download");
    waitUntil([&] { return !server().logged("GET", kArchivePath).isEmpty(); });
    EXPECT_EQ(dialog->title(), "正在下载更新");
    EXPECT_TRUE(dialog->findChild<ProgressBar *>("update-download-progress")->isIndeterminate());
    EXPECT_EQ(text("update-download-percent"), "0%");
    // While the download runs, the dialog has no buttons and can't be closed.
    EXPECT_TRUE(visibleButtons().isEmpty());
    EXPECT_FALSE(dialog->isClosable());
    settle();
    saveScreenshots(*m_window, "update-downloading");
    m_clock.advance(1s);

    waitUntil([&] { return dialog->statusMessage() == "已打开安装包，请完整解压后运行新版本。"; });
    EXPECT_EQ(dialog->title(), "安装包已下载");
    const QString path = updatesFolder() + "/velmaro-windows-0.7.0.zip";
    EXPECT_EQ(text("update-download-path"), path);
    EXPECT_EQ(m_platform.opener->opened, QStringList{path});
    EXPECT_EQ(visibleButtons(), (QStringList{"稍后", "重新安装"}));
    EXPECT_FALSE(server().logged("GET", kArchivePath).first().header("authorization"));
    settle();
    saveScreenshots(*m_window, "update-downloaded");

    pressDialogButton("稍后");
    waitForNoDialog();
    // A verified archive is opened again without a request.
    server().clearLog();
    // With the delay gone, a download sent by mistake would be answered and logged instead of
    // hanging on a clock that nobody moves.
    server().clearFaults();
    click(profileEntry("client-update"));
    waitForTop("client-update-prompt");
    pressDialogButton("下载更新");
    // The first dialog was closed above, so the old pointer must not be used any more.
    dialog = waitForTop<UpdateDownloadDialog>("update-download");
    // One opening from the first download and one from this press.
    waitUntil([&] { return m_platform.opener->opened.size() == 2; });
    EXPECT_EQ(dialog->title(), "安装包已下载");
    EXPECT_TRUE(server().logged("GET", kArchivePath).isEmpty());
}

TEST_F(UpdateScreensTest, AFailedDownloadOrInstallSaysWhyAndTriesAgain)
{
    m_platform.storage->values.insert(ReleaseNotes::seenKey(), "1");
    publishUpdate();
    // As long as the announced archive, 200,004 bytes, but with other content, so the size is
    // right and the checksum is what fails.
    releases().setArchive("velmaro-windows-0.7.0.zip", QByteArray(m_archive.size(), 'x'));
    // In force from the start, but it first matters on the third try, the only one whose download
    // succeeds.
    m_platform.opener->refusal = "没有可打开 ZIP 的应用";
    openTab(0);
    waitForTop("client-update-prompt");
    pressDialogButton("下载更新");
    auto *dialog = waitForTop<UpdateDownloadDialog>("update-download");
    waitUntil([&] { return !dialog->isDownloading(); });
    EXPECT_EQ(dialog->title(), "更新未完成");
    EXPECT_EQ(dialog->statusMessage(), "下载未完成：FormatException: 下载校验失败，请重试");
    EXPECT_EQ(visibleButtons(), (QStringList{"稍后", "重新下载"}));
    // A rejected download must leave nothing in the folder, neither a partial file nor the bad
    // archive.
    EXPECT_TRUE(updateFiles().isEmpty());
    settle();
    saveScreenshots(*m_window, "update-failed");

    // A second try starts again from nothing, though the first came to its end.
    releases().setArchive("velmaro-windows-0.7.0.zip", m_archive + "!");
    server().clearLog();
    // Holds the second try at its start, where the progress must be back at nothing instead of
    // showing the end of the first.
    server().faultRoute("GET", "/downloads/{file}", Fault::delayBy(1s));
    pressDialogButton("重新下载");
    waitUntil([&] { return !server().logged("GET", kArchivePath).isEmpty(); });
    EXPECT_TRUE(dialog->findChild<ProgressBar *>("update-download-progress")->isIndeterminate());
    EXPECT_EQ(text("update-download-percent"), "0%");
    m_clock.advance(1s);
    waitUntil([&] { return !dialog->isDownloading(); });
    server().clearFaults();
    EXPECT_EQ(dialog->statusMessage(), "下载未完成：FormatException: 下载内容超出预期大小");
    EXPECT_TRUE(updateFiles().isEmpty());

    releases().setArchive("velmaro-windows-0.7.0.zip", m_archive);
    pressDialogButton("重新下载");
    // The path tells that the archive has arrived, the flag that the opener has answered. With the
    // path alone, the message could be read too early.
    waitUntil([&] { return dialog->localPath() && !dialog->isInstalling(); });
    EXPECT_EQ(dialog->statusMessage(), "安装界面未打开：Bad state: 未能打开安装包：没有可打开 ZIP 的应用");
    // The archive is good and stays, so the dialog offers to install again and not to download
    // again.
    EXPECT_EQ(visibleButtons(), (QStringList{"稍后", "重新安装"}));

    m_platform.opener->refusal.reset();
    pressDialogButton("重新安装");
    waitUntil([&] { return dialog->statusMessage() == "已打开安装包，请完整解压后运行新版本。"; });
}

TEST_F(UpdateScreensTest, AFailedAutomaticCheckIsTriedAgainByTheNextHomeScreen)
{
    m_platform.storage->values.insert(ReleaseNotes::seenKey(), "1");
    publishUpdate();
    server().faultRoute("GET", "/downloads/{file}", Fault::refuse());
    openTab(0);
    waitUntil([&] { return !server().logged("GET", "/downloads/desktop-manifest.json").isEmpty(); });
    // The logged request only shows that the check began; the quiet screen below means something
    // once it has ended.
    waitUntil([&] { return !state().clientUpdateChecks().running; });
    settle();
    EXPECT_EQ(top(), &rootPage());
    // An automatic check fails without a word, unlike the manual one, which gives a notice.
    EXPECT_TRUE(notice().isEmpty());

    server().clearFaults();
    // The failed check doesn't count as done, so this home screen checks again; after a successful
    // one, a new home screen sends no request.
    showHome();
    waitForTop("client-update-prompt");
}

TEST_F(UpdateScreensTest, TheManualCheckSaysWhenThereIsNothingOrItFailed)
{
    m_platform.storage->values.insert(ReleaseNotes::seenKey(), "1");
    openTab(5);
    click(profileEntry("client-update"));
    // With no update known, the entry leads to the release notes and not to an update prompt.
    auto *page = waitForTop<ReleaseNotesPage>("release-notes-page");

    server().faultRoute("GET", "/downloads/{file}", Fault::refuse());
    click(page->findChild<QWidget *>("release-notes-check"));
    waitUntil([&] { return notice() == "检查更新失败，请稍后重试"; });
    server().clearFaults();
    // The installed version itself, so the check succeeds and has nothing newer to offer.
    releases().setManifest(QJsonObject{{"version", "0.6.9+20"}});
    click(page->findChild<QWidget *>("release-notes-check"));
    waitUntil([&] { return notice() == "当前已是最新版本"; });
    EXPECT_EQ(top(), page);
}

TEST_F(UpdateScreensTest, ThePageListsTheReleasesAndStepsAsideWhenTheScopeChanges)
{
    m_platform.storage->values.insert(ReleaseNotes::seenKey(), "1");
    openTab(5);
    // Keeps the page's load open until the clock moves, so the loading state can be examined.
    server().faultRoute("GET", "/v1/releases", Fault::delayBy(1s));
    click(profileEntry("client-update"));
    auto *page = waitForTop<ReleaseNotesPage>("release-notes-page");
    waitUntil([&] { return page->notes()->isLoading(); });
    EXPECT_TRUE(page->findChild<QWidget *>("release-notes-progress")->isVisibleTo(page));
    // Loading blocks only another reload; the update check is separate and stays available.
    EXPECT_FALSE(page->findChild<QWidget *>("release-notes-reload")->isEnabled());
    EXPECT_TRUE(page->findChild<QWidget *>("release-notes-check")->isEnabled());
    waitUntil([&] { return server().logged("GET", "/v1/releases").size() == 1; });
    m_clock.advance(1s);
    waitUntil([&] { return !page->notes()->isLoading(); });
    settle();

    EXPECT_EQ(text("release-notes-installed"), "0.6.9+20");
    // Widgets are named "release-" plus the release's id, so the id release-1 gives
    // "release-release-1".
    auto *installed = page->findChild<QWidget *>("release-release-1");
    auto *older = page->findChild<QWidget *>("release-release-2");
    ASSERT_NE(installed, nullptr);
    ASSERT_NE(older, nullptr);
    // Compares positions on the page: the newer release has to stand above the older one.
    EXPECT_LT(installed->y(), older->y());
    EXPECT_EQ(installed->findChild<Label *>("release-meta")->text(), "0.6.9+20 · 当前版本 · 2026-03-01");
    EXPECT_EQ(older->findChild<Label *>("release-meta")->text(), "0.6.8 · 2026-02-01");
    EXPECT_NE(installed->findChild<QWidget *>("release-limitations-heading"), nullptr);
    // This release was added with an empty list of limitations, so the heading is left out
    // altogether.
    EXPECT_EQ(older->findChild<QWidget *>("release-limitations-heading"), nullptr);
    EXPECT_FALSE(page->findChild<QWidget *>("release-notes-empty")->isVisibleTo(page));
    settle();
    saveScreenshots(*m_window, "release-notes-page");

    server().clearFaults();
    server().faultRoute("GET", "/v1/releases", Fault::refuse());
    click(page->findChild<QWidget *>("release-notes-reload"));
    waitUntil([&] { return page->notes()->error().has_value(); });
    server().clearFaults();
    EXPECT_EQ(text("release-notes-error"), "暂时无法加载更新日志，请重试");
    // A failed reload shows its error and keeps the releases loaded before.
    EXPECT_NE(page->findChild<QWidget *>("release-release-1"), nullptr);
    click(page->findChild<QWidget *>("release-notes-retry"));
    // The error may already be gone while the retry is still loading, so both conditions are
    // needed.
    waitUntil([&] { return !page->notes()->error() && !page->notes()->isLoading(); });
    EXPECT_FALSE(page->findChild<QWidget *>("release-notes-error")->isVisibleTo(page));

    // Raising the revision makes the page's scope out of date, and publish() tells the page. The
    // checks follow without a wait, so it has to step aside during the notification itself.
    state().raiseAccessRevision();
    state().publish();
    EXPECT_TRUE(page->findChild<QWidget *>("release-notes-stale")->isVisibleTo(page));
    EXPECT_FALSE(page->findChild<QWidget *>("release-notes-list")->isVisibleTo(page));
    EXPECT_FALSE(page->findChild<QWidget *>("release-notes-check")->isEnabled());
    EXPECT_FALSE(page->findChild<QWidget *>("release-notes-reload")->isEnabled());
}

TEST_F(UpdateScreensTest, WithoutNotesForTheInstalledVersionNoSummaryShowsAndThePageMarksNone)
{
    // Replaces the fixture's releases by a single one, 0.6.1, which is not the installed version,
    // so there is nothing to summarise.
    releases().setReply(QJsonObject{{"schema_version", 1},
                                    {"releases", QJsonArray{QJsonObject{{"id", "old"},
                                                                        {"version", "0.6.1"},
                                                                        {"title", "首个版本"},
                                                                        {"platforms", QJsonArray{"windows"}},
                                                                        {"published_at", "2026-01-05T08:00:00Z"}}}}});
    openTab(5);
    // The home screen must have asked for the releases first, or a missing summary would prove
    // nothing.
    waitUntil([&] { return !server().logged("GET", "/v1/releases").isEmpty(); });
    settle();
    EXPECT_EQ(top(), &rootPage());
    click(profileEntry("client-update"));
    auto *page = waitForTop<ReleaseNotesPage>("release-notes-page");
    waitUntil([&] { return page->findChild<QWidget *>("release-old") != nullptr; });
    // The time is dropped from the timestamp, and without a match for the installed version there
    // is no mark between version and date.
    EXPECT_EQ(page->findChild<QWidget *>("release-old")->findChild<Label *>("release-meta")->text(),
              "0.6.1 · 2026-01-05");

    // The page's own load may still be under way, and a load joins it.
    waitUntil([&] { return !page->notes()->isLoading(); });
    releases().setReply(QJsonObject{{"schema_version", 1}, {"releases", QJsonArray{}}});
    // Waiting for the load itself, and not only for the request, ensures that the page has the
    // empty list when it is checked.
    wait(page->notes()->load());
    EXPECT_TRUE(page->findChild<QWidget *>("release-notes-empty")->isVisibleTo(page));
}

TEST_F(UpdateScreensTest, TheSummaryIsSkippedUnderAnotherDialogAndLeavesWhenTheScopeChanges)
{
    openTab(0);
    waitForTop("installed-release-summary");
    state().raiseAccessRevision();
    state().publish();
    waitForNoDialog();
    // The summary was taken away and not acknowledged, so nothing may be stored and the release
    // stays due.
    EXPECT_FALSE(m_platform.storage->values.contains(ReleaseNotes::seenKey()));

    // The next scope would show it, but a dialog lies over the home screen.
    const auto notes = state().ensureReleaseNotes();
    auto *other = new Dialog("别的对话框");
    navigator().open(other);
    settle();
    // Has to finish by itself: it opens no summary over the other dialog and doesn't wait for that
    // dialog to close.
    wait(showInstalledReleaseSummary(home(), &state(), notes));
    EXPECT_EQ(top(), other);
    // After the skip, these notes no longer report the release as unseen, so they give no cause to
    // bring the summary up later.
    EXPECT_FALSE(wait(notes->unseenInstalledRelease()));
}

} // namespace
} // namespace dravik::test
