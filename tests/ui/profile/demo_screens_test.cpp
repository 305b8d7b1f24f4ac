// The forum, work and profile tabs and the usage row of the demo organization, wide and narrow, as pictures.
#include "../home/demo_home_fixture.h"
#include "support/service/demo_board.h"
#include "support/wait.h"
#include "ui/forum/forum_page.h"
#include "ui/kit/page.h"
#include "ui/profile/weekly_usage_row.h"
#include "ui/profile/work_tab.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

constexpr int kForumTab = 3;
constexpr int kWorkTab = 4;
constexpr int kProfileTab = 5;

class DemoScreens : public DemoHomeFixture {
protected:
    DemoScreens()
    {
        // The board is filled before the sign-in, so the state loads it from the start; the
        // sign-in is then given the arrival of tasks as its condition.
        standin::seedDemoBoard(m_service.domain(), m_service.feedback(), m_service.quotas(), m_service.files(), m_demo);
        signIn([this] { return !m_state->tasks().isEmpty(); });
    }
};

TEST_F(DemoScreens, TheForumWorkAndProfileTabsHaveSomethingToShow)
{
    // Each width opens the home screen anew, so the forum page is looked up again inside the loop
    // rather than kept from the round before.
    for (const auto &[width, suffix] : {std::pair{1280, "wide"}, std::pair{420, "narrow"}}) {
        openHome(width);
        m_home->selectTab(kForumTab);
        auto *forum = m_home->findChild<ForumPage *>();
        // Posts are counted and the picture taken only after loading, or both could show an
        // unfinished page.
        waitUntil([forum] { return !forum->isLoading(); });
        EXPECT_EQ(forum->posts().size(), 4);
        save(QString("demo-forum-") + suffix);
        m_home->selectTab(kWorkTab);
        EXPECT_GE(m_home->findChild<WorkTab *>()->cards().size(), 6);
        save(QString("demo-work-") + suffix);
        m_home->selectTab(kProfileTab);
        save(QString("demo-profile-") + suffix);
    }

    auto *page = new Page("小岚");
    auto *row = new WeeklyUsageRow(*m_state, OrganizationScope(*m_state), m_demo.agentIds.first());
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->addWidget(row);
    // Takes up the height left over, so the row stays at the top of the page instead of being
    // stretched over it.
    column->addStretch();
    page->setBody(body);
    m_navigator->push(page);
    waitUntil([row] { return !row->isLoading(); });
    EXPECT_EQ(row->usageText(), "64% 已用");
    save("demo-usage-row");
}

} // namespace
} // namespace dravik::test
