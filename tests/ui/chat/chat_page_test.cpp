#include "chat_fixture.h"

#include "base/files.h"
#include "core/state/conversation_operations.h"
#include "core/state/outbox.h"
#include "platform/lifecycle.h"
#include "platform/media/voice_player.h"
#include "support/pictures.h"
#include "ui/chat/composer.h"
#include "ui/chat/history_panel.h"
#include "ui/chat/media_message_preview.h"
#include "ui/chat/media_viewer.h"
#include "ui/chat/message_row.h"
#include "ui/kit/banner.h"
#include "ui/kit/button.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/label.h"
#include "ui/kit/text_field.h"
#include "ui/voice/voice_message_content.h"

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

namespace dravik::test {

namespace {

using standin::Fault;

// The texts that seedMessages() gives, both ends included: numbered(11, 13) is "消息 11", "消息 12",
// "消息 13". A first above the last gives an empty list.
QStringList numbered(int first, int last)
{
    QStringList texts;
    for (int number = first; number <= last; ++number)
        texts.append(QString("消息 %1").arg(number));
    return texts;
}

// Where the row shows in the viewport.
int shownTop(MessageList &list, const QString &id)
{
    // Both values are in the coordinates of the scrolled content: a row top at 500 with the scroll
    // bar at 480 shows at 20, and a row begun above the viewport gives a negative number. The id
    // must be that of a row in the list, as the result is dereferenced.
    return *list.rowTop(id) - list.verticalScrollBar()->value();
}

class ChatPageTest : public ChatFixture {};

// Plays until it is stopped; counts how often it started.
class HeldVoicePlayer : public VoicePlayer {
public:
    // The count is shared with the test instead of kept in the player, so it adds up over every
    // player the factory makes and can be read after one of them has gone.
    explicit HeldVoicePlayer(std::shared_ptr<int> started)
        : m_started(std::move(started))
    {
    }
    void open(const QString &) override {}
    void play() override
    {
        // Playing is reported at once and no end of the clip ever follows, so only stop() can end
        // it. A test that sees the voice stop knows that the page stopped it.
        ++*m_started;
        emit happened(Event::Playing);
    }
    void stop() override { emit happened(Event::Stopped); }

private:
    std::shared_ptr<int> m_started;
};

TEST_F(ChatPageTest, OpensOnTheNewestPageInOrderAndPagesBackWithoutMovingTheRowsRead)
{
    seedMessages(30);
    openChat();

    // Of the 30 messages seeded, the first page brings the newest 20, which are 11 to 30.
    EXPECT_EQ(rowTexts(), numbered(11, 30));
    EXPECT_TRUE(page().messageWindow().hasEarlier());
    EXPECT_EQ(scrollBar().value(), scrollBar().maximum());
    EXPECT_GT(scrollBar().maximum(), 0);

    scrollBar().setValue(0);
    settle();
    // The row is remembered by its id, as its index changes from 0 to 10 once ten older rows are
    // put in above it.
    const QString read = list().rows().first()->messageId();
    const int before = shownTop(list(), read);
    auto *earlier = m_window->findChild<Button *>("load-earlier-messages");
    ASSERT_TRUE(earlier && earlier->isVisible());
    QTest::mouseClick(earlier, Qt::LeftButton);
    // A refresh that the state's notifications start meanwhile may be the one that brings the rows, after the load.
    waitUntil([this] { return !page().messageWindow().loadingEarlier() && rowTexts().size() == 30; });
    settle();

    EXPECT_EQ(rowTexts(), numbered(1, 30));
    // The size is how many messages the window may hold, not how many it has: it reaches 40, twice
    // the 20 rows shown at first, though the conversation ends at 30.
    EXPECT_EQ(page().messageWindow().windowSize(), 40);
    // Ten rows now stand above the one that was read, so the scroll value has to grow by their
    // height for it to show at the same place.
    EXPECT_EQ(shownTop(list(), read), before);
    EXPECT_FALSE(list().followingNewest());
}

TEST_F(ChatPageTest, AMessageArrivingWhileReadingHistoryMovesNothingAndAtTheEndIsFollowed)
{
    seedMessages(30);
    openChat();
    auto *input = m_window->findChild<TextArea *>("composer-field");
    input->input()->setFocus();
    // The draft and the focus are there to be lost: an arriving message must take neither from the
    // user.
    QTest::keyClicks(input->input(), "draft");

    // Half way up is away from the end, so the list must not follow the next message.
    scrollBar().setValue(scrollBar().maximum() / 2);
    settle();
    const QString read = list().rows()[list().firstVisibleRow()]->messageId();
    const int before = shownTop(list(), read);
    const int value = scrollBar().value();

    postFromBob("新消息");
    waitUntil([this] { return rowTexts().contains("新消息"); });
    settle();
    // The new row goes in below the rows being read, so here the scroll value itself stays the
    // same, unlike when earlier rows are loaded above.
    EXPECT_EQ(scrollBar().value(), value);
    EXPECT_EQ(shownTop(list(), read), before);
    // The window grew instead of pushing the rows read out of it.
    EXPECT_EQ(rowTexts().first(), "消息 11");
    EXPECT_EQ(QApplication::focusWidget(), input->input());
    EXPECT_EQ(input->text(), "draft");

    // Scrolling back to the end turns following on again. The next message makes the maximum
    // larger, and the value must go along with it.
    scrollBar().setValue(scrollBar().maximum());
    settle();
    postFromBob("又一条");
    waitUntil([this] { return rowTexts().contains("又一条"); });
    settle();
    EXPECT_EQ(scrollBar().value(), scrollBar().maximum());
    EXPECT_TRUE(list().followingNewest());
}

TEST_F(ChatPageTest, ASentMessageShowsAsSendingUntilTheServiceTakesIt)
{
    seedMessages(3);
    // The two seconds pass only when the clock is advanced below, so the row can be looked at
    // while it is pending without a race.
    server().faultRoute("POST", "/v1/conversations/{conversation}/messages", Fault::delayBy(2s));
    openChat();
    // With the connection up and its flush over, nothing but the queued row itself can show it while the service
    // holds its answer.
    waitUntil([this] { return state().syncConnected() && !state().outbox().flushRunning(); });
    settle();
    auto *input = m_window->findChild<TextArea *>("composer-field");
    input->input()->setFocus();
    QTest::keyClicks(input->input(), "hello");
    QTest::keyClick(input->input(), Qt::Key_Return);

    waitUntil([this] { return rowTexts().contains("hello"); });
    const MessageRow *sending = list().rows().last();
    EXPECT_TRUE(sending->data().pending);
    EXPECT_TRUE(sending->objectName().startsWith("pending-message-"));
    // The field is emptied once the message is queued, not when the service has accepted it.
    EXPECT_TRUE(input->text().isEmpty());

    // The service holds its answer from when the message reaches it.
    const QByteArray path = "/v1/conversations/" + m_directId.toUtf8() + "/messages";
    waitUntil([&] { return !server().logged("POST", path).isEmpty(); });
    m_clock.advance(2s);
    waitUntil([this] { return !list().rows().last()->data().pending; });
    // "hello" stands there once: the sent message takes the place of the pending row and does not
    // show beside it.
    EXPECT_EQ(rowTexts(), (QStringList{"消息 1", "消息 2", "消息 3", "hello"}));
    EXPECT_EQ(domain().conversations().messages(m_directId).last().value("body").toObject().value("text"), "hello");
}

TEST_F(ChatPageTest, AMessageThatCouldNotGoOutIsSentAgainFromItsRow)
{
    openChat();
    // The event connection coming up flushes the outbox by itself.
    waitUntil([this] { return state().syncConnected() && !state().outbox().flushRunning(); });
    // Set only after the flush that the connection starts, so that the refusal meets the message
    // typed below.
    server().faultRoute("POST", "/v1/conversations/{conversation}/messages", Fault::refuse());
    auto *input = m_window->findChild<TextArea *>("composer-field");
    input->input()->setFocus();
    QTest::keyClicks(input->input(), "again");
    QTest::keyClick(input->input(), Qt::Key_Return);
    const QByteArray path = "/v1/conversations/" + m_directId.toUtf8() + "/messages";
    // Both conditions are needed. That no flush is running is also true before the flush has
    // begun, and a logged request alone does not show that the refusal has been dealt with.
    waitUntil([&] { return !server().logged("POST", path).isEmpty() && !state().outbox().flushRunning(); });
    settle();
    ASSERT_EQ(rowTexts(), QStringList{"again"});
    MessageRow *row = list().rows().last();
    ASSERT_TRUE(row->data().pending);

    server().clearFaults();
    // The footer of a pending row is what sends it again. The fault is cleared first, or this
    // attempt would be refused too.
    QTest::mouseClick(&row->footer(), Qt::LeftButton);
    waitUntil([this] { return !list().rows().last()->data().pending; });
    // A single message on the service shows that the refused attempt and the second one did not
    // both leave a copy.
    EXPECT_EQ(domain().conversations().messages(m_directId).size(), 1);
}

TEST_F(ChatPageTest, AFailedLoadShowsItsErrorEndsTheLoadAndRetryClearsIt)
{
    seedMessages(3);
    // Only the member list is refused, and that is enough for the whole load to count as failed.
    server().faultRoute("GET", "/v1/conversations/{conversation}/members", Fault::refuse());
    openChat();

    auto *banner = m_window->findChild<Banner *>("chat-load-error");
    EXPECT_TRUE(page().messageWindow().loadError().has_value());
    EXPECT_FALSE(page().messageWindow().loading());
    EXPECT_TRUE(banner->isVisible());

    server().clearFaults();
    // Emits the banner's signal in place of a click on its action, which starts the load again.
    emit banner->actionPressed();
    waitUntil([this] { return !page().messageWindow().loadError(); });
    settle();
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(rowTexts(), numbered(1, 3));
}

TEST_F(ChatPageTest, AFailingFirstReadOfTheStoreShowsAsTheLoadErrorAndEndsTheLoad)
{
    signIn();
    waitUntil([this] { return state().listsLoaded(); });
    // The store is closed after the lists have loaded, so that signing in is through with its own
    // reads and the page's first read is the one that fails.
    wait(state().store()->close());
    ChatPage chat(state(), directConversation());
    // An error has to end the load as well. If it did not, this wait would never be over.
    waitUntil([&chat] { return !chat.messageWindow().loading(); });
    EXPECT_TRUE(chat.messageWindow().loadError().has_value());
}

TEST_F(ChatPageTest, ALoadOfASessionThatHasGoneShowsNoError)
{
    seedMessages(3);
    server().faultRoute("GET", "/v1/conversations/{conversation}/members", Fault::delayBy(1s));
    signIn();
    waitUntil([this] { return state().listsLoaded(); });
    ChatPage chat(state(), directConversation());
    // Lets the load get as far as its held member request, so that the logout below comes in the
    // middle of it.
    settle();
    wait(state().logout());
    // Releases the held answer into a session that has ended. The load must still finish, but what
    // became of it concerns nobody any more, so no error is set.
    m_clock.advance(1s);
    waitUntil([&chat] { return !chat.messageWindow().loading(); });
    EXPECT_FALSE(chat.messageWindow().loadError().has_value());
}

TEST_F(ChatPageTest, ThePollFetchesTheNewestPageThenWhatFollowsAndOnlyWhileShown)
{
    seedMessages(3);
    openChat();
    const QByteArray path = "/v1/conversations/" + m_directId.toUtf8() + "/messages";
    const auto polls = [&] { return server().logged("GET", path); };
    // Opening the chat has already fetched messages on the same path, so the polls are counted
    // from this number on.
    const qsizetype loaded = polls().size();

    m_clock.advance(MessageWindow::kPollInterval);
    waitUntil([&] { return polls().size() == loaded + 1; });
    // The first poll has no cursor to start from, so it reads the newest page backwards. Its
    // answer sets the cursor that the next poll continues from.
    EXPECT_TRUE(polls().last().rawQuery.contains("backwards=true"));
    // The request is logged before its answer has been handled, so reading the cursor without this
    // wait could find it not yet set.
    waitUntil([this] { return !page().messageWindow().checkingReplies(); });
    EXPECT_GT(page().messageWindow().replyCursor(), 0);
    const qint64 cursor = page().messageWindow().replyCursor();

    m_clock.advance(MessageWindow::kPollInterval);
    waitUntil([&] { return polls().size() == loaded + 2; });
    // With a cursor of 3, for example, the second poll asks for "after_seq=3", which is only what
    // came after it.
    EXPECT_TRUE(polls().last().rawQuery.contains("after_seq=" + QByteArray::number(cursor)));
    settle();

    // In the background a whole interval goes by without a request, so the count stays where the
    // second poll left it.
    m_platform.platform().lifecycle->setState(Lifecycle::State::Hidden);
    m_clock.advance(MessageWindow::kPollInterval);
    settle();
    EXPECT_EQ(polls().size(), loaded + 2);
}

TEST_F(ChatPageTest, ReadingMarksTheNewestMessageShownAndClosingSendsTheReportAtOnce)
{
    seedMessages(3);
    openChat();
    const qint64 newest = page().messageWindow().messages().last().seq();
    // Opening at the end already counts as reading: the mark reaches the service without any
    // action by the user.
    waitUntil([&] { return domain().conversations().readSeq(m_directId, m_aliceId) == newest; });

    const qint64 arrived = postFromBob("新消息").value("seq").toInteger();
    waitUntil([this] { return rowTexts().contains("新消息"); });
    // The report of the new mark waits out the interval after the last one; closing the screen sends it now.
    m_window.reset();
    // The clock has not been moved since the message arrived, so the interval cannot have run out:
    // only the closing of the window can have sent this mark.
    waitUntil([&] { return domain().conversations().readSeq(m_directId, m_aliceId) == arrived; });
}

TEST_F(ChatPageTest, AResizeKeepsTheMessageReadInPlaceAndAListAtItsEndAtItsEnd)
{
    seedMessages(30);
    openChat({480, 640});
    // The narrower window wraps the texts differently and so changes the height of the rows, and
    // with it the scroll bar's maximum.
    m_window->resize(360, 640);
    settle();
    EXPECT_EQ(scrollBar().value(), scrollBar().maximum());

    scrollBar().setValue(scrollBar().maximum() / 2);
    settle();
    const QString read = list().rows()[list().firstVisibleRow()]->messageId();
    // How far the viewport's top lies inside the row: with the row's top at 900 and the scroll bar
    // at 925 it is 25. Both numbers may change when rows above grow or shrink, but their
    // difference must not.
    const int into = scrollBar().value() - *list().rowTop(read);
    m_window->resize(640, 520);
    settle();
    EXPECT_EQ(scrollBar().value() - *list().rowTop(read), into);
}

TEST_F(ChatPageTest, TheChatIsTheActiveConversationOnlyWhileItIsBeforeTheUser)
{
    openChat();
    const auto active = [this] { return state().conversationOperations().activeConversationId(); };
    EXPECT_EQ(active(), m_directId);

    // The expectations follow at once, without settle(), so the active conversation has to change
    // within the lifecycle notification itself.
    m_platform.platform().lifecycle->setState(Lifecycle::State::Hidden);
    EXPECT_TRUE(active().isEmpty());
    m_platform.platform().lifecycle->setState(Lifecycle::State::Resumed);
    EXPECT_EQ(active(), m_directId);

    // A page on top takes the chat from the user's sight though it still exists beneath, so it
    // counts as not active until the cover is popped.
    auto *cover = new Page("别的页面");
    m_navigator->push(cover);
    settle();
    EXPECT_TRUE(active().isEmpty());
    m_navigator->pop();
    settle();
    EXPECT_EQ(active(), m_directId);
}

TEST_F(ChatPageTest, AnImageMessageShowsItsPreviewAndOpensTheViewer)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(0x2E, 0x86, 0xDE));
    const QByteArray png = encoded(image);
    // The file, its preview and the message body all carry id "p1" and version 2, so that the
    // preview asked for is one the service holds.
    m_service.files().put("p1", 2, png, {{"conversation_id", m_directId}});
    m_service.history().addFile("p1", 2, "preview", png);
    domain().conversations().post(m_directId, m_bobId, "image",
                                  {{"file_id", "p1"}, {"file_version", 2}, {"width", 400}, {"height", 300}});
    openChat();

    waitUntil([this] { return m_window->findChild<MediaMessagePreview *>() != nullptr; });
    auto *preview = m_window->findChild<MediaMessagePreview *>();
    // The widget is there before its picture is, so the two are waited for one after the other.
    waitUntil([preview] { return !preview->picture().isNull(); });
    EXPECT_EQ(preview->reference().id(), "p1");
    // The preview has its fixed width whatever the picture measures, here 400 by 300.
    EXPECT_EQ(preview->width(), MediaMessagePreview::kWidth);

    QTest::mouseClick(preview, Qt::LeftButton, Qt::NoModifier, preview->rect().center());
    settle();
    auto *viewer = qobject_cast<MediaViewer *>(m_navigator->top());
    ASSERT_NE(viewer, nullptr);
}

TEST_F(ChatPageTest, VoiceStopsUnderACoveringPageAndInTheBackgroundWhereATapPlaysNothing)
{
    // The factory is replaced before the chat opens, so that the page gets held players from the
    // start.
    const auto started = std::make_shared<int>(0);
    *m_platform.voicePlayers = [started] { return std::make_unique<HeldVoicePlayer>(started); };
    m_service.files().put("voice-1", 1, "clip", {{"conversation_id", m_directId}, {"name", "语音.m4a"}});
    domain().conversations().post(m_directId, m_bobId, "voice",
                                  {{"file_id", "voice-1"}, {"file_version", 1}, {"duration_ms", 3000}});
    openChat();
    waitUntil([this] { return m_window->findChild<VoiceMessageContent *>("message-voice") != nullptr; });
    const auto tap = [this] {
        auto *bubble = m_window->findChild<VoiceMessageContent *>("message-voice");
        QTest::mouseClick(bubble, Qt::LeftButton, {}, QPoint(10, 10));
    };
    // Whether it plays is read from the bubble's accessible name, which ends in this text only
    // during playback. The bubble is looked up anew on each call.
    const auto playing = [this] {
        return page()
            .findChild<VoiceMessageContent *>("message-voice")
            ->accessibleName()
            .endsWith("正在播放，点按停止");
    };

    tap();
    waitUntil(playing);
    // A dialog over the chat leaves it playing; a page over it stops it.
    auto asked = askText(page(), "问题");
    settle();
    EXPECT_TRUE(playing());
    // Closing the dialog gives the question its end. Without that the wait for it below would not
    // return.
    m_navigator->closeTop();
    wait(asked);
    auto *other = new Page("其他");
    m_navigator->push(other);
    waitUntil([&] { return !playing(); });
    tap();
    settle();
    EXPECT_FALSE(playing());
    m_navigator->pop();
    settle();

    tap();
    waitUntil(playing);
    m_platform.platform().lifecycle->setState(Lifecycle::State::Inactive);
    waitUntil([&] { return !playing(); });
    tap();
    settle();
    EXPECT_FALSE(playing());
    // Of the four taps two started a player: the first one and the one after the covering page was
    // popped. The taps under that page and in the inactive state started none.
    EXPECT_EQ(*started, 2);
}

TEST_F(ChatPageTest, TextsInsideTheRowsKeepTheirColours)
{
    domain().conversations().post(m_directId, m_bobId, "card", {{"title", "年终总结会提醒"}, {"status", "明天 14:00"}});
    openChat();
    waitUntil([this] { return m_window->findChild<Label *>("card-status") != nullptr; });
    settle();
    // The status line is drawn in the primary green, not in the body text's colour.
    const QImage drawn = m_window->findChild<Label *>("card-status")->grab().toImage();
    bool green = false;
    for (int y = 0; y < drawn.height() && !green; ++y) {
        for (int x = 0; x < drawn.width() && !green; ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            // Green must lead red by more than 60 and blue by more than 30: (30, 160, 80) passes,
            // while a grey such as (120, 120, 120) fails, as its channels are equal. One such
            // pixel is enough, which ends both loops.
            green = pixel.green() > pixel.red() + 60 && pixel.green() > pixel.blue() + 30;
        }
    }
    EXPECT_TRUE(green);
}

TEST_F(ChatPageTest, AConversationHiddenWhileItsPageIsOpenEmptiesAndClosesIt)
{
    seedMessages(3);
    openChat();
    // A second page on the same conversation, so that the test sees both outcomes: the page on top
    // closes, while the first one, with nothing beneath it, stays.
    auto *pushed = new ChatPage(state(), directConversation());
    // The guard turns null when the page is destroyed, which the plain pointer would not tell.
    QPointer<ChatPage> guard = pushed;
    m_navigator->push(pushed);
    waitUntil([pushed] { return !pushed->messageWindow().loading(); });
    QTest::keyClicks(pushed->findChild<TextArea *>("composer-field")->input(), "half typed");
    const QString copy = m_platform.root.path() + "/pasted.png";
    writeFile(copy, "png");
    // The image goes to the first page, which lives on, so that its composer can be asked
    // afterwards whether it was emptied.
    page().composer().pendingImages().add(std::make_shared<PendingImage>("pasted.png", copy));

    wait(state().conversationOperations().hideConversation(m_directId));
    waitUntil([&guard] { return guard.isNull(); });
    // The first page stays and shows that the conversation has gone.
    EXPECT_TRUE(page().messageWindow().messages().isEmpty());
    EXPECT_TRUE(m_window->findChild<QWidget *>("chat-left")->isVisible());
    EXPECT_TRUE(page().findChild<TextArea *>("composer-field")->text().isEmpty());
    EXPECT_TRUE(page().composer().pendingImages().images().isEmpty());
    // Dropping the pending image also deletes the file it had copied, so nothing of the draft
    // stays on disk.
    EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(ChatPageTest, TheNavigatorJumpsToAnOwnMessageAndBackToTheNewest)
{
    seedMessages(30);
    openChat({720, 640});
    auto &panel = page().historyPanel();
    ASSERT_TRUE(panel.isVisible());
    QTest::mouseClick(m_window->findChild<QWidget *>("history-toggle"), Qt::LeftButton);
    settle();
    ASSERT_TRUE(panel.expanded() && panel.pinned());
    // Read at the end, the newest own message is the active entry, and it shows.
    const auto &window = page().messageWindow().messages();
    // Message 30 is alice's, as she wrote the even numbers, so the last message in the window is
    // also her newest.
    auto *newest = m_window->findChild<QWidget *>("history-entry-" + window.last().id());
    ASSERT_NE(newest, nullptr);
    EXPECT_TRUE(newest->visibleRegion().boundingRect().height() > 0);

    // alice wrote the even numbers; the window holds 11 to 30.
    const auto &messages = page().messageWindow().messages();
    // Index 1 is message 12, as the window begins at 11. The record is copied, so its id can still
    // be used after bob's new message has changed the list.
    const MessageRecord target = messages[1];
    ASSERT_EQ(target.body().text(), "消息 12");
    auto *entry = m_window->findChild<QWidget *>("history-entry-" + target.id());
    ASSERT_NE(entry, nullptr);
    // Message 11 is bob's, and the panel lists only the user's own messages.
    EXPECT_EQ(m_window->findChild<QWidget *>("history-entry-" + messages[0].id()), nullptr);
    QTest::mouseClick(entry, Qt::LeftButton);
    settle();
    // The jump puts the row at the very top of the viewport and ends the following of the newest
    // message, so the arrival below leaves it there.
    EXPECT_EQ(shownTop(list(), target.id()), 0);
    EXPECT_TRUE(list().row(target.id())->highlighted());
    EXPECT_FALSE(list().followingNewest());

    postFromBob("新消息");
    waitUntil([this] { return rowTexts().contains("新消息"); });
    settle();
    EXPECT_EQ(shownTop(list(), target.id()), 0);

    QTest::mouseClick(m_window->findChild<QWidget *>("history-latest"), Qt::LeftButton);
    settle();
    EXPECT_EQ(scrollBar().value(), scrollBar().maximum());
    // Going back to the newest undoes the whole jump: the highlight goes and the panel collapses
    // as well.
    EXPECT_FALSE(list().row(target.id())->highlighted());
    EXPECT_FALSE(panel.expanded());

    QTest::mouseClick(m_window->findChild<QWidget *>("history-toggle"), Qt::LeftButton);
    settle();
    ASSERT_TRUE(panel.expanded());
    QTest::keyClick(m_window->findChild<TextField *>("history-search")->input(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(panel.expanded()) << "Escape in the filter box collapses the panel";
}

} // namespace

} // namespace dravik::test
