/*
 * Sends messages from the chat's composer while the disk refuses writes, and checks that a message
 * ends up either in the composer or in the outbox, not in both. In the first test the queueing
 * itself fails, so the text stays in the field. In the second the message is queued and only then
 * does the disk fail, so it belongs to the outbox.
 */
#include "../ui/chat/chat_fixture.h"
#include "core/state/outbox.h"
#include "core/store/local_store.h"
#include "disk_faults.h"
#include "support/wait.h"
#include "ui/kit/text_field.h"

#include <QTest>

namespace dravik::test {
namespace {

using standin::Fault;
using namespace std::chrono_literals;

class DiskSendTest : public ChatFixture {
protected:
    // Destroyed before the ChatFixture part, so the fixture's destructor runs with the disk
    // writing again, even when a test ends early.
    FailingDisk m_disk;
};

TEST_F(DiskSendTest, ASendThatCannotBeQueuedShowsItsErrorAndKeepsItsText)
{
    openChat();
    // Waits for sync and outbox to be idle, so that the faults meet the send and not work left
    // from opening the chat.
    waitUntil([this] { return state().syncConnected() && !state().outbox().flushRunning(); });
    settle();
    auto *input = m_window->findChild<TextArea *>("composer-field");
    input->input()->setFocus();
    QTest::keyClicks(input->input(), "hello");

    m_disk.failAllWrites();
    QTest::keyClick(input->input(), Qt::Key_Return);
    waitUntil([this] { return !notice().isEmpty(); });
    settle();
    // Shows that the send did reach the disk. It has to be read before failWrite(0), which clears
    // the mark.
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
    // The row can appear while its message is still pending, so the wait goes on until the last
    // row is confirmed.
    waitUntil([this] { return !list().rows().isEmpty() && !list().rows().last()->data().pending; });
    EXPECT_EQ(rowTexts(), QStringList{"hello"});
    EXPECT_TRUE(input->text().isEmpty());
}

TEST_F(DiskSendTest, AQueuedMessageWhoseRefusalCannotBeRecordedIsNotGivenBackToSendTwice)
{
    openChat();
    waitUntil([this] { return state().syncConnected() && !state().outbox().flushRunning(); });
    settle();
    // The service takes its time and then turns the message down; by then the disk writes nothing.
    server().faultRoute("POST", "/v1/conversations/{conversation}/messages", Fault::delayBy(2s));
    m_service.refuseNext("POST", "/conversations/{conversation}/messages",
                         standin::DomainRefusal::forbidden("不能发送"));
    auto *input = m_window->findChild<TextArea *>("composer-field");
    input->input()->setFocus();
    QTest::keyClicks(input->input(), "once");
    QTest::keyClick(input->input(), Qt::Key_Return);
    const QByteArray path = "/v1/conversations/" + m_directId.toUtf8() + "/messages";
    // A logged request means that the message was queued while the disk still worked, so the
    // faults from here on meet the handling of the refusal.
    waitUntil([&] { return !server().logged("POST", path).isEmpty(); });
    m_disk.failAllWrites();
    // The answer is held back by the test's clock, so the refusal can't come before the disk has
    // begun to fail.
    m_clock.advance(2s);
    waitUntil([&] { return !state().outbox().flushRunning(); });
    settle();
    m_disk.failWrite(0);

    // The message stays queued, so it is the outbox's to send again, not the composer's.
    EXPECT_TRUE(input->text().isEmpty());
    // The row outlives the refusal that couldn't be recorded. Were the text back in the composer
    // as well, it could go out twice.
    EXPECT_EQ(wait(state().store()->pending()).size(), 1);
    EXPECT_EQ(rowTexts(), QStringList{"once"});
}

} // namespace
} // namespace dravik::test
