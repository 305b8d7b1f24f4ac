// Renders the home screen signed in to the demo organization, wide and narrow, at 100 and 200 percent, to PNG files
// in the build folder's "screenshots" (or the folder that DRAVIK_SCREENSHOTS names), to be looked at.

#include "core/api/api.h"
#include "core/avatars/avatar_cache.h"
#include "core/state/app_state.h"
#include "core/store/local_store.h"
#include "support/manual_clock.h"
#include "support/paths.h"
#include "support/screenshots.h"
#include "support/service/demo_organization.h"
#include "support/service/stand_in_service.h"
#include "support/test_platform.h"
#include "support/wait.h"
#include "ui/chat/conversation_confirmations.h"
#include "ui/files/files_page.h"
#include "ui/home/contact_list.h"
#include "ui/home/conversation_list.h"
#include "ui/home/home_header.h"
#include "ui/home/home_page.h"
#include "ui/kit/navigator.h"
#include "ui/kit/theme.h"
#include "ui/kit/tile_list.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

constexpr int kHeight = 800;
constexpr int kWideWidth = 1280;
constexpr int kNarrowWidth = 420;
constexpr int kFilesTab = 2;

class Screenshots : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static bool themed = false;
        if (!std::exchange(themed, true))
            theme::apply(*qApp);
    }

    Screenshots()
    {
        qputenv("SSL_CERT_FILE", m_service.server().caFile().toUtf8());
        m_demo = standin::seedDemoOrganization(m_service.domain());
        standin::seedDemoFiles(m_service.fileTree(), m_demo.organizationId);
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
        waitUntil([this] { return m_state->syncConnected() && !m_state->latestMessages().isEmpty(); });
    }

    ~Screenshots() override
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
        m_window->setWindowTitle("维岚");
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator(m_window.get());
        layout->addWidget(m_navigator);
        m_window->resize(width, kHeight);
        m_home = new HomePage(*m_state, *m_cache);
        m_navigator->open(m_home);
        m_window->show();
        settle();
        // The avatars come from the service.
        waitForPictures();
    }

    void waitForPictures()
    {
        for (int turn = 0; turn < 20; ++turn)
            settle();
    }

    void save(const QString &name)
    {
        waitForPictures();
        saveScreenshots(*m_window, name);
    }

    // The files tab, loaded; the page on top of the navigator once `folder` is opened.
    FilesPage &showFiles(const std::optional<QString> &folder = std::nullopt)
    {
        m_home->selectTab(kFilesTab);
        auto *page = m_home->findChild<FilesPage *>();
        waitUntil([page] { return !page->isBusy() && !page->entries().isEmpty(); });
        if (!folder)
            return *page;
        const auto &entries = page->entries();
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const FileRecord &entry) { return entry.name() == *folder; });
        EXPECT_NE(found, entries.end());
        m_pending.append(page->open(*found));
        auto *opened = qobject_cast<FilesPage *>(m_navigator->topPage());
        EXPECT_NE(opened, nullptr);
        waitUntil([opened] { return !opened->isBusy() && !opened->entries().isEmpty(); });
        return *opened;
    }

    FileRecord entryNamed(const FilesPage &page, const QString &name)
    {
        for (const FileRecord &entry : page.entries()) {
            if (entry.name() == name)
                return entry;
        }
        ADD_FAILURE() << "no entry " << name.toStdString();
        return FileRecord({});
    }

    ManualClock m_clock;
    TestPlatform m_platform;
    standin::StandInService m_service;
    standin::DemoOrganization m_demo;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<AvatarCache> m_cache;
    QList<std::shared_ptr<Api>> m_clients;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    HomePage *m_home = nullptr;
    // Dialogs awaited by the page while they are pictured.
    QList<Task<>> m_pending;
};

TEST_F(Screenshots, Wide)
{
    openHome(kWideWidth);
    save("wide-conversations-empty-chat");
    auto &list = m_home->conversationList();
    ASSERT_GT(list.model().rowCount(), 0);
    wait(m_home->openChat(list.model().row(0).record));
    save("wide-conversations");
    m_home->selectTab(1);
    save("wide-contacts");
    m_home->contactList().list().scrollToBottom();
    save("wide-contacts-agents");
    m_home->selectTab(0);
    m_home->group();
    settle();
    save("wide-new-group");
    m_navigator->closeTop();
    m_home->selectTab(3);
    save("wide-forum");
    showFiles();
    save("wide-files");
    FilesPage &plans = showFiles("产品规划");
    save("wide-files-folder");
    m_pending.append(plans.action("history", entryNamed(plans, "2027 年产品路线图.pdf")));
    settle();
    save("wide-files-versions");
    m_navigator->closeTop();
    settle();
}

TEST_F(Screenshots, Narrow)
{
    openHome(kNarrowWidth);
    save("narrow-conversations");
    confirmHideConversation(*m_home, m_state.get(), m_home->conversationList().model().row(0).record);
    settle();
    save("narrow-hide-conversation");
    m_navigator->closeTop();
    m_home->selectTab(1);
    save("narrow-contacts");
    m_home->selectTab(5);
    save("narrow-profile");
    showFiles();
    save("narrow-files");
    FilesPage &plans = showFiles("产品规划");
    save("narrow-files-folder");
    m_pending.append(plans.action("history", entryNamed(plans, "2027 年产品路线图.pdf")));
    settle();
    save("narrow-files-versions");
    m_navigator->closeTop();
    settle();
}

} // namespace
} // namespace dravik::test
