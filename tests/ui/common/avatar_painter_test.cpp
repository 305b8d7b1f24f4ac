/*
 * Tests the painter that draws avatars straight into list rows, without a widget for each row. The
 * model holds only ids; while a row is painted, its member is looked up in the state or its
 * conversation on the service. The tests poll a pixel in the avatar's middle, and since each poll
 * renders the list again, a picture that has arrived since shows up. The service's request log
 * tells which pictures were asked for.
 */
#include "avatar_fixture.h"

#include "ui/common/avatar_painter.h"
#include "ui/kit/theme.h"
#include "ui/kit/tile_list.h"

#include <QStandardItemModel>

namespace dravik::test {
namespace {

using standin::Fault;

constexpr int kColleagues = 300;
constexpr QSize kListSize{360, 640};
constexpr int kMemberRole = Qt::UserRole + 1;
constexpr int kConversationRole = Qt::UserRole + 2;

class AvatarPainterTest : public AvatarFixture {
protected:
    // 37 and 360 have no common factor, so the first 360 numbers get different hues and
    // neighbouring rows lie 37 degrees apart. Number 10 gives 370 % 360 = 10.
    static QColor colorOf(int number) { return QColor::fromHsv((number * 37) % 360, 210, 200); }

    // A list whose rows paint their leading avatars from the state and the model's ids.
    void makeList(QStandardItemModel &model)
    {
        m_list.setModel(&model);
        m_list.resize(kListSize);
        // m_painter is declared after m_list and so destroyed before it, while the viewport it
        // refers to still exists.
        m_painter = std::make_unique<AvatarPainter>(state(), *m_list.viewport());
        m_list.setLeadingPainter([this](QPainter &painter, const QRect &rect, const QModelIndex &index) {
            // A row with a conversation id is painted as a conversation; without one the value is
            // an empty string and the member id counts.
            if (const QString conversation = index.data(kConversationRole).toString(); !conversation.isEmpty()) {
                const auto record = ConversationRecord(domain().conversations().record(conversation, m_aliceId));
                m_painter->paintConversation(painter, rect, record);
                return;
            }
            const QString id = index.data(kMemberRole).toString();
            m_painter->paintPerson(painter, rect, state().member(id));
        });
        m_list.show();
    }

    QColor leadingPixel(int row)
    {
        const QImage image = render(m_list);
        const QRect rect = m_list.visualRect(m_list.model()->index(row, 0));
        return pixel(image, QPointF(rect.left() + 14 + TileList::kLeadingSize / 2.0, rect.center().y() + 1));
    }

    TileList m_list;
    std::unique_ptr<AvatarPainter> m_painter;
};

TEST_F(AvatarPainterTest, ALongListLoadsOnlyThePicturesOfTheRowsItShows)
{
    QStringList ids;
    for (int i = 0; i < kColleagues; ++i) {
        ids.append(domain().directory().addMember({.organizationId = m_organizationId,
                                                   .username = "c" + QString::number(i),
                                                   .displayName = "同事" + QString::number(i)}));
        seedPicture(ids.last(), colorOf(i));
    }
    signIn();
    QStandardItemModel model;
    for (const auto &id : ids) {
        // The member is dereferenced unchecked, so signing in has to have loaded all the
        // colleagues by now.
        auto *item = new QStandardItem(state().member(id)->displayName());
        item->setData(id, kMemberRole);
        model.appendRow(item);
    }
    makeList(model);
    waitUntil([&] { return near(leadingPixel(0), colorOf(0)); });
    // The division rounds down to the rows that fit whole, and the added one stands for a row cut
    // off at the bottom. Row visible - 2 is therefore the last whole one.
    const int visible = kListSize.height() / theme::kTileHeight + 1;
    waitUntil([&] { return near(leadingPixel(visible - 2), colorOf(visible - 2)); });

    qsizetype downloads = 0;
    for (const auto &id : ids)
        downloads += avatarRequests(id);
    // The sum runs over all 300 colleagues, so a picture loaded for a row far out of view would
    // count too.
    EXPECT_LE(downloads, visible + 1);

    m_list.scrollToBottom();
    waitUntil([&] { return near(leadingPixel(kColleagues - 1), colorOf(kColleagues - 1)); });
    // The list jumps from its top to its end, so the row in the middle was never shown and its
    // picture never asked for.
    EXPECT_EQ(avatarRequests(ids[kColleagues / 2]), 0);
}

TEST_F(AvatarPainterTest, ConversationRowsShowThePeerOrTheGroupsCollage)
{
    signIn();
    givePicture(m_bobId, Qt::red);
    const QString groupId = domain().conversations().addGroup(m_aliceId, "小组", {m_aliceId, m_bobId});
    QStandardItemModel model;
    for (const auto &id : {m_directId, groupId}) {
        auto *item = new QStandardItem(id);
        item->setData(id, kConversationRole);
        model.appendRow(item);
    }
    makeList(model);
    // Alice has no picture, so bob's alone fills the group's collage and both rows turn red.
    waitUntil([&] { return near(leadingPixel(0), Qt::red) && near(leadingPixel(1), Qt::red); });
}

TEST_F(AvatarPainterTest, ARowPaintedBeforeItsPeerWasLoadedShowsThePeerOnceItIs)
{
    signIn();
    // A refresh still running could fetch the members before the delays below are set.
    waitUntil([&] { return !state().refreshRunning(); });
    // The members come late, whichever refresh asks for them, and so do the events that would tell of the newcomer.
    server().faultRoute("GET", "/v1/members", Fault::delayBy(1s));
    server().faultRoute("GET", "/v1/events", Fault::delayBy(1s));
    // With the log emptied, the wait for a members request below can't be met by one from signing
    // in.
    server().clearLog();
    const QString newcomer = domain().directory().addMember(
        {.organizationId = m_organizationId, .username = "newcomer", .displayName = "新同事"});
    seedPicture(newcomer, Qt::red);
    const QString direct = domain().conversations().addDirect(m_aliceId, newcomer);
    const auto refreshed = state().refresh();
    QStandardItemModel model;
    auto *item = new QStandardItem("新同事");
    item->setData(direct, kConversationRole);
    model.appendRow(item);
    makeList(model);
    waitUntil([&] { return !server().logged("GET", "/v1/members").isEmpty(); });
    settle();
    EXPECT_FALSE(state().member(newcomer));
    EXPECT_FALSE(near(leadingPixel(0), Qt::red));

    // Later requests meet no delay, and moving the clock by the same second lets the held answers
    // through.
    server().clearFaults();
    m_clock.advance(1s);
    waitUntil([&] { return near(leadingPixel(0), Qt::red); });
}

} // namespace
} // namespace dravik::test
