// Renders the avatars to PNG files in the build folder's "avatars", at 100, 150 and 200 percent, to be looked at.

#include "avatar_fixture.h"

#include "core/state/conversation_operations.h"
#include "support/paths.h"
#include "ui/common/avatar_painter.h"
#include "ui/common/group_avatar.h"
#include "ui/common/person_avatar.h"
#include "ui/kit/theme.h"
#include "ui/kit/tile_list.h"

#include <QDir>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStandardItemModel>

namespace dravik::test {
namespace {

constexpr int kPhotoSide = 320;
// The conversation list test looks for exactly this colour, so the figure has to be painted in it
// without a gradient.
const QColor kFigure{0x3D, 0x5A, 0x80};

// A portrait-like picture: a soft background with a head and shoulders.
QImage photo(const QColor &background, const QColor &figure, QSize size = {kPhotoSide, kPhotoSide})
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, background.lighter(130));
    gradient.setColorAt(1, background);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(figure);
    const qreal w = size.width();
    const qreal h = size.height();
    // The radii come from the height alone, so a wide picture keeps a figure of normal proportions
    // in its middle. At 320 by 320 the head is centred at (160, 128) and ends near 189.
    painter.drawEllipse(QPointF(w / 2, h * 0.4), h * 0.17, h * 0.19);
    // The shoulders' centre lies just below the picture, at 326.4 of 320, so only their upper part
    // shows, from about 211 down to the bottom edge.
    painter.drawEllipse(QPointF(w / 2, h * 1.02), h * 0.4, h * 0.36);
    return image;
}

class AvatarGallery : public AvatarFixture {
protected:
    // A failed assertion here returns from save alone; the calling test is marked as failed but
    // runs on.
    static void save(QWidget &widget, const QString &name)
    {
        settle();
        QDir().mkpath(buildPath("avatars"));
        for (const qreal scale : {1.0, 1.5, 2.0}) {
            // The pixmap has physical pixels and the widget logical ones: 400 by 300 at scale 1.5
            // becomes 600 by 450. A new pixmap's content is undefined, so it is filled before the
            // widget is drawn on it.
            QPixmap pixmap((QSizeF(widget.size()) * scale).toSize());
            pixmap.setDevicePixelRatio(scale);
            pixmap.fill(theme::kSurface);
            widget.render(&pixmap);
            // The number is written without trailing zeros, so the names end in @1x.png, @1.5x.png
            // and @2x.png.
            const QString path = buildPath("avatars/" + name + "@" + QString::number(scale) + "x.png");
            ASSERT_TRUE(pixmap.save(path)) << path.toStdString();
        }
    }

    QString colleague(const QString &name, const QString &kind = "human")
    {
        return domain().directory().addMember({.organizationId = m_organizationId,
                                               .kind = kind,
                                               .username = kind == "human" ? name : "",
                                               .displayName = name});
    }
};

TEST_F(AvatarGallery, PeopleAndGroups)
{
    const QString pictured = colleague("陈思远");
    seedPicture(pictured, photo(QColor(0x9F, 0xC5, 0xE8), QColor(0x3D, 0x5A, 0x80)));
    const QString wide = colleague("宽幅");
    // Twice as wide as high, to show how an avatar fits a picture that isn't square.
    seedPicture(wide, photo(QColor(0xF2, 0xC1, 0x8D), QColor(0x8A, 0x4B, 0x2A), {480, 240}));
    const QString emoji = colleague("👨‍👩‍👧 一家");
    const QString latin = colleague("Émile");
    // Alice comes first and has no picture; the nine colleagues added below all have one.
    QStringList groupMembers{m_aliceId};
    for (int i = 0; i < 9; ++i) {
        const QString id = colleague("成员" + QString::number(i));
        // Hues lie 40 degrees apart, from 0 to 320, so the nine pictures can be told from each
        // other in a collage. The figure has its background's hue, but darker and stronger.
        seedPicture(id, photo(QColor::fromHsv((i * 40) % 360, 90, 235), QColor::fromHsv((i * 40) % 360, 160, 120)));
        groupMembers.append(id);
    }
    // Signing in comes after the seeding, because seedPicture changes the service without telling
    // a running state.
    signIn();

    QWidget panel;
    panel.setAutoFillBackground(true);
    auto *grid = new QGridLayout(&panel);
    grid->setSpacing(theme::kGapLarge);
    grid->setContentsMargins(theme::kGapHuge, theme::kGapHuge, theme::kGapHuge, theme::kGapHuge);
    const QStringList people{m_bobId, m_agentId, pictured, wide, emoji, latin};
    const QList<int> sizes{28, 40, 48, 96, 144};
    for (int column = 0; column < people.size(); ++column) {
        for (int row = 0; row < sizes.size(); ++row) {
            grid->addWidget(new PersonAvatar(state(), serviceRecord(people[column]), {.size = sizes[row]}), row, column,
                            Qt::AlignCenter);
        }
    }
    // The number of members besides alice, and so the number of pictures. There are six entries,
    // as many as there are people above, so both parts of the grid fill the same columns.
    const QList<int> groupSizes{0, 1, 2, 4, 5, 9};
    for (int column = 0; column < groupSizes.size(); ++column) {
        // The added one is for alice: entry 0 gives her alone, a group without pictures, and entry
        // 9 takes the whole list of ten.
        const QStringList members = groupMembers.mid(0, groupSizes[column] + 1);
        const QString id = domain().conversations().addGroup(m_aliceId, "群" + QString::number(column), members);
        const ConversationRecord group(QJsonObject{{"id", id}, {"kind", "group"}, {"title", "群"}});
        // The people fill rows 0 to 4, one for each size, so the groups go into rows 5 and 6.
        grid->addWidget(new GroupAvatar(state(), group, 48), int(sizes.size()), column, Qt::AlignCenter);
        grid->addWidget(new GroupAvatar(state(), group, 96), int(sizes.size()) + 1, column, Qt::AlignCenter);
    }
    panel.adjustSize();
    panel.show();
    waitUntil([&] {
        const auto groups = panel.findChildren<GroupAvatar *>();
        const auto people = panel.findChildren<PersonAvatar *>();
        return std::all_of(groups.cbegin(), groups.cend(),
                           [](GroupAvatar *group) { return group->picturesShown() == group->pictured().size(); }) &&
               std::all_of(people.cbegin(), people.cend(), [](PersonAvatar *person) {
                   // Someone without an avatar id, such as bob, has no picture to wait for and
                   // counts as ready; requiring one would keep the wait from ending.
                   return !person->member()->avatarId() || person->showsPicture();
               });
    });
    save(panel, "people-and-groups");
}

TEST_F(AvatarGallery, ConversationList)
{
    const QString pictured = colleague("陈思远");
    seedPicture(pictured, photo(QColor(0x9F, 0xC5, 0xE8), kFigure));
    signIn();
    const QString direct = domain().conversations().addDirect(m_aliceId, pictured);
    const QString agentChat = domain().conversations().addDirect(m_aliceId, m_agentId);
    const QString group = domain().conversations().addGroup(m_aliceId, "产品评审", {m_aliceId, m_bobId, pictured});

    QStandardItemModel model;
    // The order fixes the rows: the pictured colleague is row 0 and the group row 3, which the
    // wait below relies on.
    for (const auto &id : {direct, m_directId, agentChat, group}) {
        const ConversationRecord record(domain().conversations().record(id, m_aliceId));
        auto *item = new QStandardItem(state().conversationOperations().conversationTitle(record));
        item->setData(id, Qt::UserRole + 1);
        item->setData("最近的一条消息", TileRole::Subtitle);
        model.appendRow(item);
    }
    TileList list;
    list.setModel(&model);
    list.resize(360, 4 * theme::kTileHeight + 8);
    // Declared after the list, so it is destroyed first, while the viewport it refers to still
    // exists.
    AvatarPainter painter(state(), *list.viewport());
    list.setLeadingPainter([&](QPainter &target, const QRect &rect, const QModelIndex &index) {
        const QString id = index.data(Qt::UserRole + 1).toString();
        painter.paintConversation(target, rect, ConversationRecord(domain().conversations().record(id, m_aliceId)));
    });
    list.show();
    // The figures of the pictured colleague, low in the first row's avatar and in the group's.
    const auto figureShown = [&](int row) {
        const QRect rect = list.visualRect(model.index(row, 0));
        // The point is in the middle of the avatar horizontally and 3 above its lower edge, where
        // the shoulders are. It serves the group as well: alice and bob have no pictures, so the
        // colleague's picture is the collage's only one and fills it.
        const QPointF low(14 + TileList::kLeadingSize / 2.0, rect.center().y() + TileList::kLeadingSize / 2.0 - 3);
        return near(pixel(render(list), low), kFigure);
    };
    // Each check renders the list again, so a picture that arrived in the meantime is seen at the
    // next one.
    waitUntil([&] { return figureShown(0) && figureShown(3); });
    save(list, "conversation-list");
}

} // namespace
} // namespace dravik::test
