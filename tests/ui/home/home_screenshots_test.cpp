// Renders the home screen signed in to the demo organization, wide and narrow, at 100 and 200 percent, to PNG files
// in the build folder's "screenshots" (or the folder that DRAVIK_SCREENSHOTS names), to be looked at.

#include "demo_home_fixture.h"
#include "support/service/demo_organization.h"
#include "support/wait.h"
#include "ui/chat/conversation_confirmations.h"
#include "ui/files/files_page.h"
#include "ui/home/contact_list.h"
#include "ui/home/conversation_list.h"
#include "ui/kit/tile_list.h"

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

constexpr int kWideWidth = 1280;
constexpr int kNarrowWidth = 420;
constexpr int kFilesTab = 2;

class Screenshots : public DemoHomeFixture {
protected:
    Screenshots()
    {
        // The file tree is filled before signing in, so the files are there whenever the client
        // first asks for them.
        standin::seedDemoFiles(m_service.fileTree(), m_demo.organizationId);
        signIn([this] { return !m_state->latestMessages().isEmpty(); });
    }

    // The files tab, loaded; the page on top of the navigator once `folder` is opened.
    FilesPage &showFiles(const std::optional<QString> &folder = std::nullopt)
    {
        m_home->selectTab(kFilesTab);
        auto *page = m_home->findChild<FilesPage *>();
        // Both halves are needed, since a page that has not begun loading may be idle and still
        // empty. An empty folder would never satisfy this wait, so a folder passed in must hold at
        // least one entry.
        waitUntil([page] { return !page->isBusy() && !page->entries().isEmpty(); });
        if (!folder)
            return *page;
        const auto &entries = page->entries();
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const FileRecord &entry) { return entry.name() == *folder; });
        EXPECT_NE(found, entries.end());
        // The task is kept in m_pending instead of being awaited here, because the folder's page
        // is taken from the navigator right after this call.
        m_pending.append(page->open(*found));
        auto *opened = qobject_cast<FilesPage *>(m_navigator->topPage());
        EXPECT_NE(opened, nullptr);
        waitUntil([opened] { return !opened->isBusy() && !opened->entries().isEmpty(); });
        return *opened;
    }

    // Returns a copy. A missing name fails the test but still yields a record made from an empty
    // object, so the caller runs on to its next picture.
    FileRecord entryNamed(const FilesPage &page, const QString &name)
    {
        for (const FileRecord &entry : page.entries()) {
            if (entry.name() == name)
                return entry;
        }
        ADD_FAILURE() << "no entry " << name.toStdString();
        return FileRecord({});
    }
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
    // The reference to the folder's page is used while that page is still open; closeTop() below
    // takes away the history, which lies above it.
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
    // The question is closed further down without an answer, as its confirm button is not pressed.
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
