/*
 * Checks the functions that decide how an avatar looks, with no widget, service or application
 * state: the initial, the collage's cells, the members it takes and the decoding of picture bytes.
 * Most cases are table rows of input and expected result, and a failure prints the input.
 */
#include "ui/common/avatar_look.h"

#include "support/pictures.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

TEST(AvatarLookTest, InitialIsTheFirstWholeCharacter)
{
    const struct {
        QString name;
        QString initial;
    } cases[] = {
        {"林晓", "林"},
        // A family made of several code points joined by zero-width joiners.
        {"👨‍👩‍👧 一家", "👨‍👩‍👧"},
        {"e\u0301mile", "e\u0301"},
        {"<img src=x>", "<"},
        {"", "?"},
    };
    for (const auto &item : cases)
        EXPECT_EQ(avatarInitial(item.name), item.initial) << item.name.toStdString();
}

// Two columns in 48 leave (48 - 1) / 2 = 23.5 for a cell, and the second starts at 24.5. Three
// leave (48 - 2) / 3 = 46 / 3. Two pictures already take the grid of two by two, so their cells
// are half as high as the square.
TEST(AvatarLookTest, CollageFillsRowsOfTheSmallestGridWithOnePixelGaps)
{
    const QRectF square(0, 0, 48, 48);
    const struct {
        int count;
        int cells;
        QRectF first;
        QRectF last;
    } cases[] = {
        {1, 1, {0, 0, 48, 48}, {0, 0, 48, 48}},
        {2, 2, {0, 0, 23.5, 23.5}, {24.5, 0, 23.5, 23.5}},
        {4, 4, {0, 0, 23.5, 23.5}, {24.5, 24.5, 23.5, 23.5}},
        {5, 5, {0, 0, 46.0 / 3, 46.0 / 3}, {46.0 / 3 + 1, 46.0 / 3 + 1, 46.0 / 3, 46.0 / 3}},
        {9, 9, {0, 0, 46.0 / 3, 46.0 / 3}, {2 * (46.0 / 3 + 1), 2 * (46.0 / 3 + 1), 46.0 / 3, 46.0 / 3}},
    };
    for (const auto &item : cases) {
        const QList<QRectF> cells = collageCells(square, item.count);
        ASSERT_EQ(cells.size(), item.cells) << item.count;
        EXPECT_EQ(cells.first(), item.first) << item.count;
        EXPECT_EQ(cells.last(), item.last) << item.count;
        // The sum of thirds may exceed 48 by a rounding error, hence the small allowance.
        EXPECT_LE(cells.last().right(), 48.0 + 1e-9) << item.count;
    }
}

TEST(AvatarLookTest, CollageTakesTheFirstNineMembersWithPictures)
{
    QList<MemberRecord> members;
    QStringList expected;
    for (int i = 0; i < 14; ++i) {
        const QString id = "m" + QString::number(i);
        // Every third member has no picture, one an empty avatar id.
        QJsonObject record{{"id", id}};
        // Member 4 has an empty id and members 1, 7, 10 and 13 a JSON null; both count as no
        // picture.
        if (i % 3 == 1)
            record.insert("avatar_id", i == 4 ? "" : QJsonValue());
        else
            record.insert("avatar_id", "a" + QString::number(i));
        members.append(MemberRecord(record));
        if (i % 3 != 1 && expected.size() < 9)
            expected.append(id);
    }
    QStringList pictured;
    for (const auto &member : picturedMembers(members))
        pictured.append(member.id());
    EXPECT_EQ(pictured, expected);
}

TEST(AvatarLookTest, DecodesAtTheDisplayedWidthWithItsAspect)
{
    QImage wide(300, 150, QImage::Format_RGB32);
    wide.fill(Qt::red);
    const QByteArray bytes = encoded(wide);

    EXPECT_EQ(decodeAvatar(bytes, 96).size(), QSize(96, 48));
    // A picture narrower than the asked width keeps its own size instead of being enlarged.
    EXPECT_EQ(decodeAvatar(bytes, 600).size(), QSize(300, 150));
    EXPECT_TRUE(decodeAvatar("not a picture", 96).isNull());
}

} // namespace
} // namespace dravik::test
