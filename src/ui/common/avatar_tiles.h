// Members' avatars painted once into device pixels and drawn from there at every later paint. Painting one anew costs
// an antialiased rounded outline, a clip path and a scaled picture or a shaped initial, and a long list paints a
// dozen of them at every step of a scroll. Each tile is kept by what it shows (picture, or robot, or name), its side,
// corner radius and pixel ratio, and the least recently drawn go first.
#pragma once

#include "base/units.h"
#include "ui/common/avatar_look.h"

#include <QCache>
#include <QPixmap>

namespace dravik {

class AvatarTiles {
public:
    // Enough for a few hundred avatars of 40 pixels at twice the pixel ratio.
    static constexpr qint64 kMaxBytes = 8_MiB;

    // Paints as paintPersonAvatar does. A square that doesn't lie on whole device pixels is painted directly, since a
    // tile drawn there would be resampled.
    void paintPerson(QPainter &painter, const QRectF &square, qreal radius, const AvatarFace &face);

private:
    struct Key {
        qint64 picture = 0;
        bool agent = false;
        // Only for a placeholder of a person, which shows the name's initial.
        QString name;
        QSize pixels;
        qreal radius = 0;
        qreal ratio = 1;

        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.picture, key.agent, key.name, key.pixels.width(), key.radius, key.ratio);
        }
    };

    QCache<Key, QPixmap> m_tiles{kMaxBytes};
};

} // namespace dravik
