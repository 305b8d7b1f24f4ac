/*
 * Checks the list of tasks that agents report, the details sheet behind a card and the opening of
 * a result file. Tasks and files are put straight into the service, and the widgets are then read
 * back by type and object name. Clicking a result file closes the sheet and hands a fetched copy
 * to the platform's opener, whose refusal, like a missing file, ends up in the notice.
 */
#include "profile_fixture.h"

#include "core/state/app_state.h"
#include "support/screenshots.h"
#include "support/wait.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/label.h"
#include "ui/kit/progress.h"
#include "ui/kit/sheet.h"
#include "ui/kit/tile.h"
#include "ui/profile/work_tab.h"

#include <QFile>
#include <QJsonArray>

namespace dravik::test {
namespace {

class WorkTabTest : public ProfileFixture {
protected:
    void addTask(QJsonObject task) { domain().activity().addTask(m_organizationId, std::move(task)); }

    // Dereferences the lookup, so the tab must have been opened first.
    WorkTab &tab() const { return *find<WorkTab>("work-tab"); }

    // Collects only labels visible within the widget; a hidden label for a missing value would
    // otherwise look like shown text.
    static QStringList texts(QWidget *widget)
    {
        QStringList texts;
        for (const Label *label : widget->findChildren<Label *>()) {
            if (label->isVisibleTo(widget))
                texts.append(label->text());
        }
        return texts;
    }
};

TEST_F(WorkTabTest, ListsTasksNewestFirstWithWhatEachReported)
{
    // The tasks go in as 28 December, 29 December and 1 November, so the expected order matches
    // neither the order of adding nor its reverse. Progress 0 is still a report and gets a bar;
    // the completed task without the key gets none.
    addTask({{"agent_id", m_agentId},
             {"title", "整理周报"},
             {"status", "running"},
             {"step", "汇总数据"},
             {"progress", 0},
             {"updated_at", "2026-12-28T09:00:00Z"}});
    // No member has this agent id, so the card falls back to the general 数字员工.
    addTask({{"agent_id", "gone-agent"},
             {"title", "核对合同"},
             {"status", "completed"},
             {"updated_at", "2026-12-29T08:00:00Z"}});
    addTask(
        {{"agent_id", m_agentId}, {"title", "旧任务"}, {"status", "failed"}, {"updated_at", "2026-11-01T08:00:00Z"}});
    openTab(kWorkTab);

    const QList<QWidget *> cards = tab().cards();
    ASSERT_EQ(cards.size(), 3);
    EXPECT_FALSE(tab().placeholder().isVisibleTo(&tab()));
    EXPECT_EQ(cards[0]->findChild<Label *>("task-title")->text(), "核对合同");
    EXPECT_EQ(cards[0]->findChild<Label *>("task-agent")->text(), "数字员工");
    EXPECT_EQ(cards[0]->findChild<ProgressBar *>(), nullptr);
    EXPECT_EQ(cards[1]->findChild<Label *>("task-title")->text(), "整理周报");
    EXPECT_EQ(cards[1]->findChild<Label *>("task-agent")->text(), "小维");
    EXPECT_TRUE(texts(cards[1]).contains("汇总数据"));
    ASSERT_NE(cards[1]->findChild<ProgressBar *>(), nullptr);
    EXPECT_EQ(cards[1]->findChild<ProgressBar *>()->value(), 0);
    EXPECT_EQ(cards[2]->findChild<Label *>("task-title")->text(), "旧任务");
    saveScreenshots(*m_window, "work-tab");
}

TEST_F(WorkTabTest, WithoutTasksShowsThePlaceholder)
{
    openTab(kWorkTab);
    EXPECT_TRUE(tab().cards().isEmpty());
    EXPECT_TRUE(tab().placeholder().isVisibleTo(&tab()));
    EXPECT_EQ(tab().placeholder().title(), "数字员工的工作进展");
}

TEST_F(WorkTabTest, DetailsShowTheReportAsItCameAndOpenAResultFile)
{
    m_service.files().put("result-1", 1, "季度报告内容", {{"name", "报告.txt"}, {"mime", "text/plain"}});
    // The fraction, the milliseconds and the +08:00 offset must come through unchanged: 42.5 is
    // not rounded and the time is not converted.
    addTask({{"agent_id", m_agentId},
             {"title", "整理周报"},
             {"status", "completed"},
             {"summary", "已完成三份报表"},
             {"progress", 42.5},
             {"updated_at", "2026-12-28T09:00:00.123+08:00"},
             {"result_file_ids", QJsonArray{"result-1"}}});
    openTab(kWorkTab);
    click(tab().cards().first());
    auto *sheet = top<Sheet>();
    ASSERT_NE(sheet, nullptr);
    const QStringList shown = texts(sheet);
    EXPECT_TRUE(shown.contains("已完成三份报表"));
    EXPECT_TRUE(shown.contains("已上报进度：42.5%"));
    EXPECT_TRUE(shown.contains("最后更新时间：2026-12-28T09:00:00.123+08:00"));
    EXPECT_FALSE(shown.contains(QString())) << "the missing step leaves no blank line";
    saveScreenshots(*m_window, "task-details");

    auto *file = sheet->findChild<Tile *>("task-result-file");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->subtitle(), "result-1");
    click(file);
    // The sheet closes with the click itself, so the wait for the opener below runs without it.
    EXPECT_EQ(top<Sheet>(), nullptr);
    waitUntil([this] { return !m_platform.opener->opened.isEmpty(); });
    // Reading the file back shows that the opener was given a complete local copy.
    QFile opened(m_platform.opener->opened.first());
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(opened.readAll()), "季度报告内容");
}

TEST_F(WorkTabTest, AResultFileThatCannotBeHadOrOpenedIsReported)
{
    addTask({{"agent_id", m_agentId},
             {"title", "整理周报"},
             {"status", "completed"},
             {"updated_at", "2026-12-28T09:00:00Z"},
             {"result_file_ids", QJsonArray{"missing"}}});
    addTask(
        {{"agent_id", m_agentId}, {"title", "无结果"}, {"status", "running"}, {"updated_at", "2026-12-27T09:00:00Z"}});
    openTab(kWorkTab);
    // Sorted newest first, the task without a result is the last card.
    click(tab().cards().last());
    EXPECT_EQ(top<Sheet>()->findChild<Tile *>("task-result-file"), nullptr);
    navigator().closeTop();
    settle();

    click(tab().cards().first());
    click(top<Sheet>()->findChild<Tile *>("task-result-file"));
    waitUntil([this] { return !notice().isEmpty(); });
    EXPECT_EQ(notice(), "文件不存在");

    // The file now exists, so this time the fetch succeeds and the opener is what refuses.
    m_service.files().put("missing", 1, "x", {{"name", "a.txt"}});
    m_platform.opener->refusal = "没有可以打开此文件的应用";
    click(tab().cards().first());
    click(top<Sheet>()->findChild<Tile *>("task-result-file"));
    // The earlier notice may still be up, so waiting for just any text could end at once.
    waitUntil([this] { return notice() == "没有可以打开此文件的应用"; });
}

} // namespace
} // namespace dravik::test
