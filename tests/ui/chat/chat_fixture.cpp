/*
 * Gives chat tests a signed-in window on one conversation, messages to fill it with, and ways to
 * find, right-click and read its rows. openConversation() sets the window, navigator and page, and
 * the helpers for rows, notices and overlays work only after it. Messages are posted through
 * domain() and reach the page later, so a test waits for a row before it looks it up. The lookups
 * throw when nothing matches, which ends the test at the cause.
 */
#include "chat_fixture.h"

#include "support/navigator_window.h"
#include "ui/chat/message_row.h"
#include "ui/chat/message_text.h"
#include "ui/kit/menu.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/tile_list.h"
#include "ui/markdown/markdown_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QScrollBar>
#include <QTest>

namespace dravik::test {

// Closes the window while the fixture's other members still exist, then lets events queued by the
// closing run. Left to member destruction, the page could outlive something it uses.
ChatFixture::~ChatFixture()
{
    m_window.reset();
    settle();
}

void ChatFixture::seedMessages(int count)
{
    for (int number = 1; number <= count; ++number) {
        // Odd numbers come from Bob and even ones from Alice: a count of 3 gives Bob, Alice, Bob.
        // A count of 0 posts nothing.
        const QString sender = number % 2 ? m_bobId : m_aliceId;
        domain().conversations().post(m_directId, sender, "text", {{"text", QString("消息 %1").arg(number)}});
    }
}

QJsonObject ChatFixture::postFromBob(const QString &text, const QString &kind)
{
    return domain().conversations().post(m_directId, m_bobId, kind, {{"text", text}});
}

ConversationRecord ChatFixture::directConversation() const
{
    return listedConversation(m_directId);
}

// Falls back to a record that holds only the id when the list lacks the conversation, so a caller
// gets no error but also no title or members.
ConversationRecord ChatFixture::listedConversation(const QString &conversationId) const
{
    for (const auto &conversation : const_cast<ChatFixture *>(this)->state().conversations()) {
        if (conversation.id() == conversationId)
            return conversation;
    }
    return ConversationRecord(QJsonObject{{"id", conversationId}});
}

void ChatFixture::openChat(QSize size)
{
    openConversation(m_directId, "alice", size);
}

void ChatFixture::openConversation(const QString &conversationId, const QString &username, QSize size)
{
    signIn(username);
    // The lists must be there before listedConversation() runs below, or the page would open on
    // the bare fallback record.
    waitUntil([this] { return state().listsLoaded(); });
    m_window = std::make_unique<QWidget>();
    m_navigator = fillWithNavigator(*m_window);
    m_window->resize(size);
    m_page = new ChatPage(state(), listedConversation(conversationId));
    m_navigator->open(m_page);
    m_window->show();
    m_window->activateWindow();
    // Key presses go to the focus widget of the active window, so tests that type depend on this
    // wait.
    waitUntil([this] { return QApplication::activeWindow() == m_window.get(); });
    waitUntil([this] { return !m_page->messageWindow().loading(); });
    settle();
}

QString ChatFixture::addGroup(const QString &title)
{
    return domain().conversations().addGroup(m_aliceId, title, {m_aliceId, m_bobId});
}

// Takes the first row whose whole text matches, so give messages different texts if a certain one
// is meant.
MessageRow &ChatFixture::rowWithText(const QString &text) const
{
    for (auto *row : list().rows()) {
        if (row->data().message.body().text() == text)
            return *row;
    }
    throw std::logic_error("no row reads " + text.toStdString());
}

void ChatFixture::waitUntilLaidOut(const QString &text) const
{
    const auto laidOut = [&] {
        // Checked first because rowWithText() throws for a row that has not arrived. A row that
        // lacks one of the two text views counts as laid out for that view.
        if (!rowTexts().contains(text))
            return false;
        const auto *shown = rowWithText(text).findChild<MessageText *>("message-text");
        const auto *markdown = rowWithText(text).findChild<MarkdownView *>("message-markdown");
        return (!shown || shown->isLaidOut()) && (!markdown || markdown->isLaidOut());
    };
    // Handling events can start another layout, so the condition has to hold once more after
    // settle(); if not, the wait begins again.
    do {
        waitUntil(laidOut);
        settle();
    } while (!laidOut());
}

void ChatFixture::rightClick(MessageRow &row)
{
    // The row is scrolled into view and settled first, since the bubble's position is turned into
    // a global one below.
    list().scrollToRow(row.messageId());
    settle();
    QWidget &bubble = row.bubble();
    const QPoint inside = bubble.rect().center();
    // A right click as the window system gives it: the press, then the request for a context menu.
    QTest::mousePress(&bubble, Qt::RightButton, Qt::NoModifier, inside);
    QContextMenuEvent request(QContextMenuEvent::Mouse, inside, bubble.mapToGlobal(inside));
    QApplication::sendEvent(&bubble, &request);
    QTest::mouseRelease(&bubble, Qt::RightButton, Qt::NoModifier, inside);
    settle();
}

void ChatFixture::choose(const QString &text)
{
    waitUntil([this] { return top() && top()->isOverlay(); });
    // A Menu has no child widget per entry to click, so the click goes to the rectangle of the
    // matching item. Other overlays are searched through their tile lists.
    if (auto *menu = qobject_cast<Menu *>(top())) {
        for (int index = 0; index < menu->items().size(); ++index) {
            if (menu->items()[index].text == text) {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->itemRect(index).center());
                settle();
                return;
            }
        }
        throw std::logic_error("the menu has no " + text.toStdString());
    }
    for (auto *tiles : top()->findChildren<TileList *>()) {
        const auto *model = tiles->model();
        for (int index = 0; index < model->rowCount(); ++index) {
            if (model->index(index, 0).data().toString() == text) {
                // visualRect() counts in viewport coordinates, so the click must go to the
                // viewport and not to the list itself.
                const QRect row = tiles->visualRect(model->index(index, 0));
                QTest::mouseClick(tiles->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
                settle();
                return;
            }
        }
    }
    throw std::logic_error("nothing on top reads " + text.toStdString());
}

QString ChatFixture::notice() const
{
    return m_navigator->notices().isShowing() ? m_navigator->notices().text() : QString();
}

QScrollBar &ChatFixture::scrollBar() const
{
    return *list().verticalScrollBar();
}

QStringList ChatFixture::rowTexts() const
{
    QStringList texts;
    for (const auto *row : list().rows())
        texts.append(row->data().message.body().text().value_or(QString()));
    return texts;
}

} // namespace dravik::test
