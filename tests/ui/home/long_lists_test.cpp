/*
 * Loads thousands of conversations and members into the app state and checks that the home lists
 * paint little more than the rows in view. fill() appends to what the fixture already holds and
 * publishes once, and paintedRows() wraps a list's leading painter to count its calls. The test
 * measures the conversation list before and after one unread count changes, then the contacts
 * scrolled to their end.
 */
#include "home_fixture.h"

#include "core/state/app_state.h"
#include "ui/home/contact_list.h"
#include "ui/home/conversation_list.h"
#include "ui/kit/theme.h"
#include "ui/kit/tile_list.h"

#include <QScrollBar>
#include <QSignalSpy>

namespace dravik::test {
namespace {

constexpr int kConversations = 2000;
constexpr int kMembers = 5000;

class LongListsTest : public HomeFixture {
protected:
    void fill()
    {
        QList<ConversationRecord> conversations = state().conversations();
        const QDateTime start = QDateTime::fromString("2026-12-01T08:00:00Z", Qt::ISODate);
        for (int i = 0; i < kConversations; ++i) {
            // Created one minute apart, so no two of them share a time: c0 is from 08:00 and c1500
            // from 25 hours later.
            conversations.append(ConversationRecord(QJsonObject{
                {"id", "c" + QString::number(i)},
                {"kind", "group"},
                {"title", "群聊 " + QString::number(i)},
                {"created_at", start.addSecs(i * 60).toString(Qt::ISODate)},
            }));
        }
        state().setConversations(conversations);
        QList<MemberRecord> members = state().members();
        for (int i = 0; i < kMembers; ++i) {
            // Every tenth member is an agent, 500 of the 5000. Their indexes are even, so the
            // added agents fall in m_salesId and none in m_eastId.
            members.append(MemberRecord(QJsonObject{{"id", "m" + QString::number(i)},
                                                    {"kind", i % 10 == 0 ? "agent" : "human"},
                                                    {"display_name", "同事 " + QString::number(i)},
                                                    {"department_id", i % 2 == 0 ? m_salesId : m_eastId}}));
        }
        state().setMembers(members);
        state().publish();
        settle();
    }
};

// Counts the rows that are painted.
int paintedRows(TileList &list)
{
    int painted = 0;
    const auto painter = list.leadingPainter();
    list.setLeadingPainter([&](QPainter &p, const QRect &rect, const QModelIndex &index) {
        ++painted;
        painter(p, rect, index);
    });
    // repaint() paints before it returns, so the count is complete on the next line.
    list.viewport()->repaint();
    // The counting painter refers to locals of this function, so the former one has to be back
    // before they go.
    list.setLeadingPainter(painter);
    return painted;
}

TEST_F(LongListsTest, ListsOfThousandsPaintOnlyWhatShowsAndUpdateInPlace)
{
    openHome();
    fill();
    auto &conversations = home().conversationList();
    ASSERT_EQ(conversations.model().rowCount(), kConversations + 2);
    // The division rounds down; the two extra rows allow for one cut off at either edge.
    const int visible = conversations.list().viewport()->height() / theme::kTileHeight + 2;
    EXPECT_LE(paintedRows(conversations.list()), visible);

    auto *bar = conversations.list().verticalScrollBar();
    bar->setValue(bar->maximum() / 3);
    settle();
    const int scrolled = bar->value();
    // Attached after the fill, so it sees just the resets that the single change below causes.
    QSignalSpy resets(&conversations.model(), &QAbstractItemModel::modelReset);
    state().setUnreadCount("c1500", 3);
    state().publish();
    settle();
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_LE(paintedRows(conversations.list()), visible);

    home().selectTab(1);
    settle();
    auto &contacts = home().contactList();
    EXPECT_EQ(contacts.model().rowCount(), kMembers + 4);
    contacts.list().scrollToBottom();
    settle();
    EXPECT_LE(paintedRows(contacts.list()), contacts.list().viewport()->height() / 60 + 2);
}

} // namespace
} // namespace dravik::test
