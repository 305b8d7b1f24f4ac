// How an avatar looks, painted into a square: a member's picture or placeholder (initial or robot), and a group's
// collage or icon. Widgets and list delegates share these, so an avatar looks the same wherever it is shown.
#pragma once

#include "core/records/member_record.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace dravik {

namespace avatar {

inline const QColor kPersonBackground{0xE3, 0xEA, 0xFB};
inline const QColor kAgentBackground{0xDA, 0xF4, 0xE8};
inline const QColor kGroupBackground{0xE4, 0xEE, 0xE8};
inline const QColor kInitialColor{0x42, 0x61, 0xA4};
inline const QColor kIconColor{0x0C, 0xA6, 0x6B};

// Shares of the avatar's side.
inline constexpr qreal kPersonRadiusShare = 0.25;
inline constexpr qreal kGroupRadiusShare = 0.22;
inline constexpr qreal kInitialShare = 0.4;
inline constexpr qreal kRobotShare = 0.51;
inline constexpr qreal kGroupIconShare = 0.56;

inline constexpr int kMaxCollageCells = 9;
inline constexpr qreal kCollageGap = 1;
inline constexpr qreal kCollageCellRadius = 0.5;

} // namespace avatar

// What a member's avatar shows.
struct AvatarFace {
    bool agent = false;
    // The shown name; its first user-perceived character is the placeholder.
    QString name;
    // Null for the placeholder.
    QImage picture;
};

// The first user-perceived character of the name, or "?" for an empty name.
QString avatarInitial(const QString &name);

// Device pixels per logical pixel, as the painter paints now (at least 1).
qreal deviceScale(const QPainter &painter);
// The side in device pixels of a square of the given logical side, as the painter paints it now.
int devicePixels(const QPainter &painter, qreal side);

// A picture decoded for a square of the given side in device pixels, its aspect kept; null when undecodable.
QImage decodeAvatar(const QByteArray &bytes, int pixels);

// The corner radius, or the default share of the side.
qreal personRadius(qreal side, std::optional<qreal> radius);

void paintPersonAvatar(QPainter &painter, const QRectF &square, qreal radius, const AvatarFace &face);
// The group's rounded square with a collage of the faces (at most nine), or the group icon when there are none.
void paintGroupAvatar(QPainter &painter, const QRectF &square, const QList<AvatarFace> &faces);

// The members whose pictures make a group's collage: those with an avatar id, in list order, at most nine.
QList<MemberRecord> picturedMembers(const QList<MemberRecord> &members);

// The cells of a collage of count pictures (1 to 9), row by row from the top left, in a grid of 1, 2 × 2 or 3 × 3.
QList<QRectF> collageCells(const QRectF &square, int count);

} // namespace dravik
