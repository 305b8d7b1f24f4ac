#include "../ui/chat/chat_fixture.h"
#include "core/state/outbox.h"
#include "core/store/local_store.h"
#include "disk_faults.h"
#include "support/wait.h"
#include "ui/kit/text_field.h"

#include <QTest>

namespace dravik::test {
namespace {

class DiskSendTest : public ChatFixture {
protected:
    FailingDisk m_disk;
};

TEST_F(DiskSendTest, ASendThatCannotBeQueuedShowsItsErrorAndKeepsItsText)
{
    openChat();
    waitUntil([this] { return state().syncConnected() && !state().outbox().flushRunning(); });
    settle();
    auto *input = m_window->findChild<TextArea *>("composer-field");
    input->input()->setFocus();
    QTest::keyClicks(input->input(), "hello");

    m_disk.failAllWrites();
    QTest::keyClick(input->input(), Qt::Key_Return);
    waitUntil([this] { return !notice().isEmpty(); });
    settle();
    EXPECT_TRUE(m_disk.failed());
    EXPECT_EQ(input->text(), "hello");
    EXPECT_TRUE(rowTexts().isEmpty()) << "a message that isn't queued shows no sending row";
    m_disk.failWrite(0);
    EXPECT_TRUE(wait(state().store()->pending()).isEmpty());
    EXPECT_TRUE(server().logged("POST", "/v1/conversations/" + m_directId.toUtf8() + "/messages").isEmpty());

    // With the disk writing again, the kept text goes out once.
    input->input()->setFocus();
    QTest::keyClick(input->input(), Qt::Key_Return);
    waitUntil([this] { return domain().conversations().messages(m_directId).size() == 1; });
    waitUntil([this] { return !list().rows().isEmpty() && !list().rows().last()->data().pending; });
    EXPECT_EQ(rowTexts(), QStringList{"hello"});
    EXPECT_TRUE(input->text().isEmpty());
}

} // namespace
} // namespace dravik::test
