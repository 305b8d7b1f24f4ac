/*
 * Paints avatars into squares with a caller's painter and decodes the pictures for them. A
 * person's avatar is a filled rounded square with a picture, a robot or an initial on it; a
 * group's is a larger one whose cells are persons' avatars. Both save the painter first and
 * restore it at the end, so clips, fonts and pens don't reach what is painted next. The functions
 * keep no state of their own.
 */
#include "ui/common/avatar_look.h"

#include "base/text.h"
#include "ui/kit/icon.h"
#include "ui/kit/theme.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace dravik {

namespace {

void fillRounded(QPainter &painter, const QRectF &square, qreal radius, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(square, radius, radius);
}

void paintPicture(QPainter &painter, const QRectF &square, qreal radius, const QImage &picture)
{
    QPainterPath clip;
    clip.addRoundedRect(square, radius, radius);
    // Intersected rather than replaced, so that a picture in a collage is still cut by the group's
    // rounded outline.
    painter.setClipPath(clip, Qt::IntersectClip);
    // The whole picture is shown: one of 100 × 50 in a square of 40 becomes 40 × 20, with the
    // background visible above and below it.
    const QSizeF fitted = QSizeF(picture.size()).scaled(square.size(), Qt::KeepAspectRatio);
    const QRectF target(square.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    painter.drawImage(target, picture);
}

void paintInitial(QPainter &painter, const QRectF &square, const QString &name)
{
    QFont font = theme::font(theme::TextStyle::BodyStrong);
    // A side of 40 gives 16 pixels. The lower bound is there because a font's pixel size must be
    // above 0.
    font.setPixelSize(std::max(1, qRound(square.width() * avatar::kInitialShare)));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(avatar::kInitialColor);
    painter.drawText(square, Qt::AlignCenter | Qt::TextSingleLine, avatarInitial(name));
}

void paintCentredIcon(QPainter &painter, const QRectF &square, const Icon &icon, qreal share)
{
    const qreal side = square.width() * share;
    icon.paint(painter, QRectF(square.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), avatar::kIconColor);
}

} // namespace

QString avatarInitial(const QString &name)
{
    const QString initial = firstGraphemes(name, 1);
    return initial.isEmpty() ? QStringLiteral("?") : initial;
}

qreal deviceScale(const QPainter &painter)
{
    const QTransform transform = painter.deviceTransform();
    // The length of the transformed horizontal unit vector, which stays right under a rotation,
    // where m11 alone would shrink.
    return std::max(1.0, std::hypot(transform.m11(), transform.m12()));
}

int devicePixels(const QPainter &painter, qreal side)
{
    // Rounded up so that the picture isn't decoded smaller than it is drawn: a side of 13 at a
    // scale of 1.25 is 16.25, hence 17.
    return int(std::ceil(deviceScale(painter) * side));
}

QImage decodeAvatar(const QByteArray &bytes, int pixels)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize stored = reader.size();
    // Only the width is compared, and pictures are only scaled down: 400 × 200 for 80 pixels is
    // read as 80 × 40, while one 60 wide is read as stored. A size the reader can't tell in
    // advance also means a read at full size.
    if (stored.isValid() && stored.width() > pixels) {
        // A very flat picture, such as 1000 × 3 for 40 pixels, would round to a height of 0.
        const int height = std::max(1, qRound(qreal(stored.height()) * pixels / stored.width()));
        reader.setScaledSize(QSize(pixels, height));
    }
    return reader.read();
}

qreal personRadius(qreal side, std::optional<qreal> radius)
{
    return radius.value_or(side * avatar::kPersonRadiusShare);
}

void paintPersonAvatar(QPainter &painter, const QRectF &square, qreal radius, const AvatarFace &face)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    fillRounded(painter, square, radius, face.agent ? avatar::kAgentBackground : avatar::kPersonBackground);
    // A picture comes before the robot, so an agent with a picture shows that, on the agent's
    // background.
    if (!face.picture.isNull())
        paintPicture(painter, square, radius, face.picture);
    else if (face.agent)
        paintCentredIcon(painter, square, Icon("robot", Icon::Shape::Outlined), avatar::kRobotShare);
    else
        paintInitial(painter, square, face.name);
    painter.restore();
}

void paintGroupAvatar(QPainter &painter, const QRectF &square, const QList<AvatarFace> &faces)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = square.width() * avatar::kGroupRadiusShare;
    fillRounded(painter, square, radius, avatar::kGroupBackground);
    if (faces.isEmpty()) {
        paintCentredIcon(painter, square, Icon("account-group", Icon::Shape::Outlined), avatar::kGroupIconShare);
        painter.restore();
        return;
    }
    QPainterPath clip;
    clip.addRoundedRect(square, radius, radius);
    painter.setClipPath(clip, Qt::IntersectClip);
    // The cells, not the faces, bound the loop: collageCells() gives at most nine, and further
    // faces are left out.
    const QList<QRectF> cells = collageCells(square, int(faces.size()));
    for (qsizetype i = 0; i < cells.size(); ++i)
        paintPersonAvatar(painter, cells[i], avatar::kCollageCellRadius, faces[i]);
    painter.restore();
}

QList<MemberRecord> picturedMembers(const QList<MemberRecord> &members)
{
    QList<MemberRecord> pictured;
    for (const auto &member : members) {
        if (pictured.size() == avatar::kMaxCollageCells)
            break;
        if (!member.avatarId().value_or(QString()).isEmpty())
            pictured.append(member);
    }
    return pictured;
}

QList<QRectF> collageCells(const QRectF &square, int count)
{
    // Two to four pictures share two columns and five or more take three, so the last row may be
    // partly empty.
    const int columns = count <= 1 ? 1 : count <= 4 ? 2 : 3;
    // The gaps lie only between the cells: a side of 44 with three columns gives (44 - 2) / 3 =
    // 14, with cells starting at 0, 15 and 30.
    const qreal cell = (square.width() - (columns - 1) * avatar::kCollageGap) / columns;
    QList<QRectF> cells;
    for (int i = 0; i < std::min(count, avatar::kMaxCollageCells); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        cells.append(QRectF(square.left() + column * (cell + avatar::kCollageGap),
                            square.top() + row * (cell + avatar::kCollageGap), cell, cell));
    }
    return cells;
}

} // namespace dravik
