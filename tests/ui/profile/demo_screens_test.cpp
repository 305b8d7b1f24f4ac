// The forum, work and profile tabs and the usage row of the demo organization, wide and narrow, as pictures.
#include "core/api/api.h"
#include "core/avatars/avatar_cache.h"
#include "core/state/app_state.h"
#include "core/store/local_store.h"
#include "support/screenshots.h"
#include "support/service/demo_board.h"
#include "support/service/stand_in_service.h"
#include "support/test_platform.h"
#include "support/wait.h"
#include "ui/forum/forum_page.h"
#include "ui/home/home_page.h"
#include "ui/kit/navigator.h"
#include "ui/kit/page.h"
#include "ui/kit/theme.h"
#include "ui/profile/weekly_usage_row.h"
#include "ui/profile/work_tab.h"

#include <QApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

constexpr int kHeight = 800;
constexpr int kForumTab = 3;
constexpr int kWorkTab = 4;
constexpr int kProfileTab = 5;

class DemoScreens : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static bool themed = false;
        if (!std::exchange(themed, true))
            theme::apply(*qApp);
    }

    DemoScreens()
    {
        qputenv("SSL_CERT_FILE", m_service.server().caFile().toUtf8());
        m_demo = standin::seedDemoOrganization(m_service.domain());
        standin::seedDemoBoard(m_service.domain(), m_service.feedback(), m_service.quotas(), m_service.files(), m_demo);
        m_state = std::make_unique<AppState>(m_platform.platform());
        m_state->setApiFactory([this](const QString &address) {
            m_clients.append(std::make_shared<Api>(address));
            return m_clients.last();
        });
        const QString support = m_platform.platform().folders.applicationSupport;
        m_cache = std::make_unique<AvatarCache>([support] { return support; });
        wait(m_state->initialize());
        const standin::DemoAccount &admin = m_demo.accounts.first();
        wait(m_state->login(m_service.address(), admin.slug, admin.username, admin.password));
        waitUntil([this] { return m_state->syncConnected() && !m_state->tasks().isEmpty(); });
    }

    ~DemoScreens() override
    {
        m_window.reset();
        if (const auto store = m_state->store())
            wait(settled(store->close()));
        m_state.reset();
        m_cache.reset();
        settle();
        m_clients.clear();
        settle();
        qunsetenv("SSL_CERT_FILE");
    }

    void openHome(int width)
    {
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator(m_window.get());
        layout->addWidget(m_navigator);
        m_window->resize(width, kHeight);
        m_home = new HomePage(*m_state, *m_cache);
        m_navigator->open(m_home);
        m_window->show();
        settle();
    }

    void save(const QString &name)
    {
        for (int turn = 0; turn < 20; ++turn)
            settle();
        saveScreenshots(*m_window, name);
    }

    TestPlatform m_platform;
    standin::StandInService m_service;
    standin::DemoOrganization m_demo;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<AvatarCache> m_cache;
    QList<std::shared_ptr<Api>> m_clients;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    HomePage *m_home = nullptr;
};

TEST_F(DemoScreens, TheForumWorkAndProfileTabsHaveSomethingToShow)
{
    for (const auto &[width, suffix] : {std::pair{1280, "wide"}, std::pair{420, "narrow"}}) {
        openHome(width);
        m_home->selectTab(kForumTab);
        auto *forum = m_home->findChild<ForumPage *>();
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
    column->addStretch();
    page->setBody(body);
    m_navigator->push(page);
    waitUntil([row] { return !row->isLoading(); });
    EXPECT_EQ(row->usageText(), "64% 已用");
    save("demo-usage-row");
}

} // namespace
} // namespace dravik::test
