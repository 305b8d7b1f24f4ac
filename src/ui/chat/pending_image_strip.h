// The band of pasted images waiting to go out with the next send: a thumbnail a tile, each with a remove button.
#pragma once

#include "core/media/pending_image.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;

namespace dravik {

class ScrollPane;

class PendingImageStrip : public QWidget {
    Q_OBJECT

public:
    explicit PendingImageStrip(QWidget *parent = nullptr);

    // Tiles of images still shown keep their thumbnails.
    void setImages(const QList<PendingImagePtr> &images);
    void setRemovable(bool removable);

signals:
    void removeRequested(const QString &imageId);

private:
    QWidget *m_tiles;
    ScrollPane *m_scroll;
    QHBoxLayout *m_row;
    bool m_removable = true;
};

} // namespace dravik
