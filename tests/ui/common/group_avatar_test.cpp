#include "avatar_fixture.h"

#include "ui/common/avatar_look.h"
#include "ui/common/group_avatar.h"

#include <QAccessible>

namespace dravik::test {
namespace {

using standin::Fault;

constexpr int kSize = 64;

class GroupAvatarTest : public AvatarFixture {
protected:
    QString addColleague(int number)
    {
        return domain().directory().addMember({.organizationId = m_organizationId,
                                               .username = "c" + QString::number(number),
                                               .displayName = "同事" + QString::number(number)});
    }

    static QStringList idsOf(const QList<MemberRecord> &members)
    {
        QStringList ids;
        for (const auto &member : members)
            ids.append(member.id());
        return ids;
    }

    // Steps of 29 degrees keep neighbouring cells apart in hue: members 0 to 11 get hues 0 to 319,
    // so no two share a colour and a swapped cell shows.
    static QColor colorOf(int number) { return QColor::fromHsv((number * 29) % 360, 200, 220); }
};

TEST_F(GroupAvatarTest, TwelvePicturedMembersShowTheFirstNineInAThreeByThreeGrid)
{
    signIn();
    QStringList members{m_aliceId};
    QStringList pictured;
    for (int i = 0; i < 12; ++i) {
        const QString id = addColleague(i);
        members.append(id);
        givePicture(id, colorOf(i));
        // Alice is in the group but gets no picture here, so the nine expected ids are colleagues
        // 0 to 8, while 9 to 11 have pictures that must be left out.
        if (pictured.size() < 9)
            pictured.append(id);
    }
    const QString groupId = domain().conversations().addGroup(m_aliceId, "项目组", members);
    const ConversationRecord group(QJsonObject{{"id", groupId}, {"kind", "group"}, {"title", "项目组"}});

    GroupAvatar avatar(state(), group, kSize);
    waitUntil([&] { return avatar.picturesShown() == 9; });
    EXPECT_EQ(idsOf(avatar.pictured()), pictured);
    EXPECT_EQ(avatar.accessibleName(), "群头像：项目组");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&avatar)->role(), QAccessible::Graphic);

    const QImage image = render(avatar, 2);
    // The cells are laid out in the widget's own 64 by 64 square, not in the doubled pixels of the
    // image rendered at ratio 2.
    const QList<QRectF> cells = collageCells(QRectF(0, 0, kSize, kSize), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(near(pixel(image, cells[i].center()), colorOf(i))) << i;
}

TEST_F(GroupAvatarTest, WithoutPicturesShowsTheIconAndTakesTheMembersAgainWhenTheyChange)
{
    signIn();
    // The refresh that follows the sign-in must be over first, so that its changes of the state do
    // not mix into the lookup count below.
    waitUntil([&] { return !state().refreshRunning(); });
    const QString groupId = domain().conversations().addGroup(m_aliceId, "小组", {m_aliceId, m_bobId});
    const ConversationRecord group(QJsonObject{{"id", groupId}, {"kind", "group"}, {"title", "小组"}});
    const auto lookups = [&] {
        return server().logged("GET", "/v1/conversations/" + groupId.toUtf8() + "/members").size();
    };

    GroupAvatar avatar(state(), group, kSize);
    waitUntil([&] { return lookups() == 1; });
    settle();
    EXPECT_TRUE(avatar.pictured().isEmpty());
    const QImage icon = render(avatar);
    // Two pixels below the top edge lies plain background, clear of the icon in the middle.
    EXPECT_TRUE(near(pixel(icon, {kSize / 2.0, 2}), avatar::kGroupBackground));

    // Another change of the state takes nothing again.
    state().publish();
    settle();
    EXPECT_EQ(lookups(), 1);

    // A new picture makes the member lists stale (its event may do so once more).
    givePicture(m_bobId, Qt::red);
    waitUntil([&] { return avatar.picturesShown() == 1; });
    EXPECT_GE(lookups(), 2);
    // One pictured member fills the whole square.
    const QImage single = render(avatar);
    EXPECT_TRUE(near(pixel(single, {kSize / 2.0, kSize / 2.0}), Qt::red));
    // The same point showed the background before, so red here means that the picture reaches the
    // edge and is not one cell of a grid.
    EXPECT_TRUE(near(pixel(single, {kSize / 2.0, 2}), Qt::red));
}

TEST_F(GroupAvatarTest, KeepsTheCollageWhileALookupRunsAndShowsTheIconAfterAFailedOne)
{
    seedPicture(m_bobId, Qt::red);
    signIn();
    const QString groupId = domain().conversations().addGroup(m_aliceId, "小组", {m_aliceId, m_bobId});
    const ConversationRecord group(QJsonObject{{"id", groupId}, {"kind", "group"}, {"title", "小组"}});
    GroupAvatar avatar(state(), group, kSize);
    waitUntil([&] { return avatar.picturesShown() == 1; });
    waitUntil([&] { return !state().refreshRunning(); });

    const QString route = "/v1/conversations/{conversation}/members";
    // The delay runs on the manual clock, so the lookup stays open until the test advances it by
    // one second.
    server().faultRoute("GET", route, Fault::delayBy(1s));
    // With an empty log, the first entry after the invalidation shows that a new request has
    // reached the server.
    server().clearLog();
    state().invalidateGroupAvatar(groupId);
    waitUntil([&] { return !server().log().isEmpty(); });
    EXPECT_EQ(avatar.picturesShown(), 1);

    server().clearFaults();
    server().faultRoute("GET", route, Fault::refuse());
    // This invalidation comes while the first lookup is still held. Advancing the clock lets that
    // one end, and the refused lookup then empties the list of pictured members.
    state().invalidateGroupAvatar(groupId);
    m_clock.advance(1s);
    waitUntil([&] { return avatar.pictured().isEmpty(); });
    EXPECT_FALSE(near(pixel(render(avatar), {kSize / 2.0, kSize / 2.0}), Qt::red));
}

} // namespace
} // namespace dravik::test
