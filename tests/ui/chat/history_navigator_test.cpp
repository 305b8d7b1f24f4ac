/*
 * Checks how a chat's messages become a list of the signed-in user's own ones, with a search, an
 * active entry and a marker on a strip. The list tests sign in first, then hand a window of
 * messages to a HistoryNavigator and read back what it derives; cutting a preview is static and
 * needs neither.
 */
#include "../common/avatar_fixture.h"
#include "ui/chat/history_navigator.h"

namespace dravik::test {

namespace {

class HistoryNavigatorTest : public AvatarFixture {
protected:
    MessageRecord message(qint64 seq, const QString &senderId, const QString &text)
    {
        return MessageRecord(QJsonObject{{"id", QString("m%1").arg(seq)},
                                         {"seq", seq},
                                         {"kind", "text"},
                                         {"sender_id", senderId},
                                         {"sender_name", "林晓"},
                                         {"body", QJsonObject{{"text", text}}}});
    }

    // Own messages at seqs 10, 20, ... and one of bob's between each.
    QList<MessageRecord> window(int own)
    {
        // window(3) has seqs 5, 10, 15, 20, 25, 30, oldest first, so entry i of the navigator is
        // the message with seq (i + 1) * 10.
        QList<MessageRecord> messages;
        for (int index = 1; index <= own; ++index) {
            messages.append(message(index * 10 - 5, m_bobId, "别人的"));
            messages.append(message(index * 10, m_aliceId, QString("我的第%1条").arg(index)));
        }
        return messages;
    }
};

TEST_F(HistoryNavigatorTest, ListsOnlyOwnMessagesWithTheirPreviewsAndFilters)
{
    signIn();
    HistoryNavigator navigator(state());
    navigator.setMessages(window(3));

    QStringList previews;
    for (const auto &entry : navigator.entries())
        previews.append(entry.preview);
    EXPECT_EQ(previews, (QStringList{"我的第1条", "我的第2条", "我的第3条"}));
    // Blanks around the search text don't count, and an empty search keeps all entries.
    EXPECT_EQ(navigator.filtered("  第2  ").size(), 1);
    EXPECT_EQ(navigator.filtered("").size(), 3);
    EXPECT_TRUE(navigator.filtered("别人").isEmpty());
}

TEST_F(HistoryNavigatorTest, TheActiveEntryAndTheStripMarkerFollowTheReadingPosition)
{
    signIn();
    HistoryNavigator navigator(state());
    EXPECT_EQ(navigator.activeIndex(), -1);
    EXPECT_EQ(navigator.markerPosition(), 0);

    navigator.setMessages(window(5));
    // Without a position the newest entry is active.
    EXPECT_EQ(navigator.activeIndex(), 4);
    EXPECT_EQ(navigator.markerPosition(), 6);

    struct Case {
        qint64 position;
        int active;
        int marker;
    };
    // The active entry is the last own message at or before the position, or the first if there is
    // none: 35 lies between 30 and 40, so entry 2. The marker spreads the entries over 0 to 6: of
    // five, entry 2 gives 2 * 6 / 4 = 3, and entry 3 gives 4.5, expected as 5.
    for (const Case &c : {Case{1, 0, 0}, Case{10, 0, 0}, Case{35, 2, 3}, Case{49, 3, 5}, Case{99, 4, 6}}) {
        navigator.setPosition(c.position);
        EXPECT_EQ(navigator.activeIndex(), c.active) << c.position;
        EXPECT_EQ(navigator.markerPosition(), c.marker) << c.position;
    }

    // A lone entry has nothing to spread over, so the marker stays at 0 even though the last
    // position set was 99.
    navigator.setMessages(window(1));
    EXPECT_EQ(navigator.markerPosition(), 0);
}

TEST_F(HistoryNavigatorTest, APreviewIsCutByCharactersAsTheReaderCountsThem)
{
    // One character to the reader but 8 UTF-16 units: three emoji of two units and two joiners.
    // Cutting at 120 units would keep only 15 of them.
    const QString family = "👨‍👩‍👧";
    EXPECT_EQ(HistoryNavigator::cutPreview(QString(120, 'a')), QString(120, 'a'));
    EXPECT_EQ(HistoryNavigator::cutPreview(QString(130, 'a')), QString(120, 'a') + "…");
    EXPECT_EQ(HistoryNavigator::cutPreview(family.repeated(121)), family.repeated(120) + "…");
}

} // namespace

} // namespace dravik::test
