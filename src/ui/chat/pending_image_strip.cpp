/*
 * Shows a horizontal row of image tiles and brings it in line with a list of images whenever
 * setImages runs. Each tile starts decoding its file in the background as it is built, and paints
 * a plain square until the result arrives. Tiles are matched to images by object name, which holds
 * the image id, so a tile that stays keeps its decoded picture. A click on a tile's button only
 * emits removeRequested; the row itself changes when setImages is called again.
 */
#include "ui/chat/pending_image_strip.h"

#include "base/background.h"
#include "ui/kit/icon.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace dravik {

namespace {

constexpr int kStripHeight = 84;
constexpr int kThumbnailSize = 64;
constexpr int kTileGap = 12;
constexpr int kDecodeWidth = 128;
constexpr int kRemoveSize = 20;

// Decoded at a fixed small width, whatever the size of the picture.
QImage readThumbnail(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Only the width decides: 4000 x 3000 is read as 128 x 96, while a picture at most 128 wide is
    // read as it is. A flat 10000 x 50 would come to a height of 0, hence the minimum of 1. If the
    // size can't be told from the file, the width is -1 and no scaling is set.
    if (size.width() > kDecodeWidth && size.height() > 0)
        reader.setScaledSize({kDecodeWidth, std::max(1, size.height() * kDecodeWidth / size.width())});
    return reader.read();
}

class RemoveButton : public QAbstractButton {
public:
    explicit RemoveButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFixedSize(kRemoveSize, kRemoveSize);
        setCursor(Qt::PointingHandCursor);
        setToolTip("移除图片");
        setAccessibleName("移除图片");
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? theme::kNotice : theme::kDisabledText);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        Icon("close").paint(painter, QRectF(rect()).adjusted(4, 4, -4, -4), theme::kOnPrimary);
    }
};

class PendingTile : public QWidget {
public:
    PendingTile(const PendingImagePtr &image, QWidget *parent)
        : QWidget(parent)
        , m_remove(new RemoveButton(this))
    {
        setObjectName("pending-image-" + image->id());
        setAccessibleName(image->name());
        // The tile measures 74 each way, 64 for the picture and 10 for the half of the button that
        // sticks out past its top right corner. paintEvent leaves the same 10 free above the
        // picture.
        setFixedSize(kThumbnailSize + kRemoveSize / 2, kThumbnailSize + kRemoveSize / 2);
        m_remove->setObjectName("remove-pending-image-" + image->id());
        m_remove->move(width() - kRemoveSize, 0);
        load(image->path());
    }

    QAbstractButton *removeButton() const { return m_remove; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, kRemoveSize / 2.0, kThumbnailSize, kThumbnailSize);
        QPainterPath clip;
        clip.addRoundedRect(box, theme::kRadiusSmall, theme::kRadiusSmall);
        painter.setClipPath(clip);
        // A null thumbnail means either still decoding or failed; only m_failed tells them apart
        // and adds the icon.
        if (m_thumbnail.isNull()) {
            painter.fillRect(box, theme::kDisabledFill);
            if (m_failed)
                Icon("image-broken-variant").paint(painter, box.adjusted(20, 20, -20, -20), theme::kSecondaryText);
            return;
        }
        // Cropped to fill the square.
        const QSizeF scaled = QSizeF(m_thumbnail.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        // The clip cuts off what overhangs: a 128 x 96 thumbnail is drawn about 85 x 64, centred,
        // and loses some 11 at the left and right.
        const QRectF target(box.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_thumbnail);
    }

private:
    // The path is taken by value because a coroutine keeps its own copy of such a parameter, while
    // a reference could dangle once the caller has moved on.
    Task<> load(QString path)
    {
        QImage image = co_await runInBackground([path] { return readThumbnail(path); });
        m_failed = image.isNull();
        m_thumbnail = std::move(image);
        update();
    }

    RemoveButton *m_remove;
    QImage m_thumbnail;
    bool m_failed = false;
};

} // namespace

PendingImageStrip::PendingImageStrip(QWidget *parent)
    : QWidget(parent)
    , m_tiles(new QWidget)
    , m_scroll(new ScrollPane(m_tiles, this))
    , m_row(new QHBoxLayout(m_tiles))
{
    setObjectName("pending-image-strip");
    setFixedHeight(kStripHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_scroll);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll area fills its content by default; the tiles lie on the composer's white.
    m_tiles->setAutoFillBackground(false);
    m_row->setContentsMargins(theme::kGapMedium, 0, theme::kGapMedium, 0);
    m_row->setSpacing(kTileGap);
    m_row->addStretch(1);
}

void PendingImageStrip::setImages(const QList<PendingImagePtr> &images)
{
    QHash<QString, PendingTile *> kept;
    // Deleting a layout item leaves its widget alive under m_tiles, so the old tiles can be laid
    // out again in the new order. The stretch has no widget and is simply dropped.
    while (m_row->count() > 0) {
        QLayoutItem *item = m_row->takeAt(0);
        if (auto *tile = static_cast<PendingTile *>(item->widget()))
            kept.insert(tile->objectName(), tile);
        delete item;
    }
    for (const PendingImagePtr &image : images) {
        // Taking the tile out of the hash leaves there, after the loop, just the tiles whose image
        // is gone; those are deleted at the end.
        PendingTile *tile = kept.take("pending-image-" + image->id());
        if (!tile) {
            tile = new PendingTile(image, m_tiles);
            connect(tile->removeButton(), &QAbstractButton::clicked, this,
                    [this, id = image->id()] { emit removeRequested(id); });
        }
        // setRemovable reaches only the buttons that exist when it is called, so a new tile needs
        // the stored state here.
        tile->removeButton()->setEnabled(m_removable);
        m_row->addWidget(tile);
        tile->show();
    }
    m_row->addStretch(1);
    qDeleteAll(kept);
}

void PendingImageStrip::setRemovable(bool removable)
{
    m_removable = removable;
    for (QAbstractButton *button : m_tiles->findChildren<QAbstractButton *>())
        button->setEnabled(removable);
}

} // namespace dravik
