/*
 * Loads the small preview of one image or video message and paints it in a rounded box. load()
 * gets the bytes, from the attachment archive where there is one and from the API otherwise, and
 * hands them to decode(). What they find is kept in m_bytes, m_picture and m_failed, from which
 * refresh() sets the child widgets and paintEvent() draws. Each load takes a new m_loadGeneration,
 * and a coroutine that wakes to a different number drops its result. Once the access no longer
 * holds, a change of the application state discards bytes and picture.
 */
#include "ui/chat/media_message_preview.h"

#include "base/background.h"
#include "base/files.h"
#include "core/api/api.h"
#include "core/history/history_file_metadata.h"
#include "core/history/history_files.h"
#include "core/media/attachment_downloads.h"
#include "core/media/image_codec.h"
#include "core/records/file_record.h"
#include "core/state/app_state.h"
#include "ui/kit/button.h"
#include "ui/kit/icon.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace dravik {
namespace {

constexpr int kStateIconSize = 36;
constexpr int kPlayIconSize = 48;
constexpr int kPlayInset = 10;
constexpr int kSpinnerSize = 28;
constexpr int kBadgeHeight = 20;
constexpr int kBadgeMargin = 6;

} // namespace

MediaMessagePreview::MediaMessagePreview(AppState &state, QString conversationId, MediaReference reference,
                                         std::function<void()> onOpen, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_reference(std::move(reference))
    , m_onOpen(std::move(onOpen))
    , m_access(state, std::move(conversationId))
    , m_retry(new Button(kRetryText, Button::Kind::Text, this))
{
    setObjectName("media-preview");
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(m_reference.video() ? "视频" : "图片");
    m_retry->setObjectName("media-preview-retry");
    m_retry->setDense(true);
    connect(m_retry, &QAbstractButton::clicked, this, [this] {
        // Cleared here because load() leaves the flag alone until it ends; the button then gives
        // way to the ring at once.
        m_failed = false;
        refresh();
        load();
    });
    connect(&m_state, &AppState::changed, this, &MediaMessagePreview::stateChanged);
    refresh();
    load();
}

QSize MediaMessagePreview::sizeHint() const
{
    // The width is fixed and the height follows: at 16:9, 220 / 1.78 is 123.75, rounded to 124.
    return {kWidth, static_cast<int>(std::lround(kWidth / m_reference.aspectRatio()))};
}

void MediaMessagePreview::setReference(MediaReference reference)
{
    // Compared before the move below overwrites the old reference. For the same file and version
    // the bytes and picture are kept, and only the size and the marks follow the new reference.
    const bool same = reference.id() == m_reference.id() && reference.version() == m_reference.version();
    m_reference = std::move(reference);
    setFixedSize(sizeHint());
    if (same) {
        refresh();
        return;
    }
    m_bytes.reset();
    m_picture = {};
    m_failed = false;
    refresh();
    load();
}

Task<> MediaMessagePreview::load()
{
    // Taken before the first suspension, so that a later load or stateChanged() makes this one
    // stale.
    const int generation = ++m_loadGeneration;
    std::optional<QByteArray> bytes;
    try {
        m_access.check();
        const auto api = m_access.api();
        const QString id = m_reference.id();
        qint64 version = m_reference.version();
        // A version below 1 counts as unknown: for 0 the file's record is fetched first and gives
        // the version, while 3 is used as it is.
        if (version < 1)
            version = FileRecord(co_await api->get(ApiPath("files") / id)).version();
        if (const auto archive = m_state.attachments().archive()) {
            const QString path = co_await archive->obtain(id, version, kPreviewVariant);
            bytes = co_await runInBackground([path] { return readFile(path); });
        } else {
            bytes = co_await api->mediaPreview(id, version);
        }
    } catch (const std::exception &) {
        // The preview shows the retry state; the error text is not shown.
    }
    // Tested before the failure branch, so that an old load that fails late cannot mark the
    // preview of a newer one as failed.
    if (generation != m_loadGeneration)
        co_return;
    if (!bytes) {
        m_failed = true;
        refresh();
        co_return;
    }
    if (!m_access.current())
        co_return;
    // From here on the load counts as done: with m_bytes set, the ring stops and the retry stays
    // hidden, even if the bytes turn out to be no picture.
    m_bytes = bytes;
    m_failed = false;
    refresh();
    co_await decode(*bytes, generation);
}

Task<> MediaMessagePreview::decode(QByteArray bytes, int generation)
{
    const auto decoded = co_await decodeImageWithEngine(std::move(bytes), kDecodedSide);
    if (generation != m_loadGeneration)
        co_return;
    // No result becomes a null image, which paintPicture() shows as the broken icon.
    m_picture = decoded ? imageOf(*decoded) : QImage();
    refresh();
}

void MediaMessagePreview::stateChanged()
{
    if (m_access.current())
        return;
    // Raised so that a load or decode still under way drops its result instead of putting the
    // picture back.
    ++m_loadGeneration;
    m_bytes.reset();
    m_picture = {};
    m_failed = true;
    refresh();
}

void MediaMessagePreview::open()
{
    // The access is asked again at the moment of the tap, and an empty callback is allowed.
    if (m_access.current() && m_onOpen)
        m_onOpen();
}

void MediaMessagePreview::refresh()
{
    const bool current = m_access.current();
    // Bytes win over m_failed: with bytes, neither button nor ring shows; without them, m_failed
    // picks the button and its absence the ring.
    m_retry->setVisible(!m_bytes && m_failed);
    m_retry->setEnabled(current);
    m_spinner.setRunning(!m_bytes && !m_failed);
    setCursor(current ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void MediaMessagePreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize button = m_retry->sizeHint();
    // The failed icon ends at the middle of the box, and the button starts 18 pixels below it: at
    // a height of 124, at 80.
    m_retry->setGeometry((width() - button.width()) / 2, height() / 2 + kStateIconSize / 2, button.width(),
                         button.height());
}

void MediaMessagePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    QPainterPath rounded;
    rounded.addRoundedRect(box, kRadius, kRadius);
    // The clip also cuts off what paintPicture() draws beyond the box.
    painter.setClipPath(rounded);
    painter.fillRect(box, theme::kFieldFill);
    if (m_bytes) {
        paintPicture(painter, box);
    } else if (m_failed) {
        const QRectF icon(box.center().x() - kStateIconSize / 2.0, box.center().y() - kStateIconSize, kStateIconSize,
                          kStateIconSize);
        Icon("image-off-outline").paint(painter, icon, theme::kSecondaryText);
    } else {
        const QRectF ring(box.center() - QPointF(kSpinnerSize / 2.0, kSpinnerSize / 2.0),
                          QSizeF(kSpinnerSize, kSpinnerSize));
        paintSpinner(painter, ring, theme::kPrimary, m_spinner.phase());
    }
    if (m_reference.video())
        paintVideoMarks(painter, box);
    if (hasFocus()) {
        // The focus ring comes last, above picture and video marks, and without the clip of the
        // rounded box.
        painter.setClipping(false);
        painter.setPen(QPen(theme::kPrimary, theme::kFocusWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), kRadius, kRadius);
    }
}

// The picture fills the box, cropped to it; bytes that are no picture show a broken image.
void MediaMessagePreview::paintPicture(QPainter &painter, const QRectF &box) const
{
    if (m_picture.isNull()) {
        const QRectF icon(box.center() - QPointF(kStateIconSize / 2.0, kStateIconSize / 2.0),
                          QSizeF(kStateIconSize, kStateIconSize));
        Icon("image-broken-variant").paint(painter, icon, theme::kSecondaryText);
        return;
    }
    const QSizeF picture = m_picture.size();
    // The larger scale covers the box. A 400 × 200 picture in a 220 × 220 box has the scales 0.55
    // and 1.1; 1.1 gives 440 × 220, and 110 pixels fall away on either side.
    const qreal scale = std::max(box.width() / picture.width(), box.height() / picture.height());
    const QSizeF shown = picture * scale;
    const QRectF target(box.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_picture);
}

void MediaMessagePreview::paintVideoMarks(QPainter &painter, const QRectF &box) const
{
    const QRectF play(box.center() - QPointF(kPlayIconSize / 2.0, kPlayIconSize / 2.0),
                      QSizeF(kPlayIconSize, kPlayIconSize));
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::kMediaBadge);
    painter.drawEllipse(play);
    Icon("play").paint(painter, play.adjusted(kPlayInset, kPlayInset, -kPlayInset, -kPlayInset), theme::kOnPrimary);

    QFont font = painter.font();
    font.setPixelSize(theme::kCaptionSize);
    painter.setFont(font);
    const QString duration = m_reference.duration();
    const qreal textWidth = painter.fontMetrics().horizontalAdvance(duration);
    // One margin lies outside the badge and one on either side of the text: a text 30 pixels wide
    // gives a badge of 42 that starts 48 pixels from the right edge.
    const QRectF badge(box.right() - kBadgeMargin - textWidth - 2 * kBadgeMargin,
                       box.bottom() - kBadgeMargin - kBadgeHeight, textWidth + 2 * kBadgeMargin, kBadgeHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::kMediaBadge);
    painter.drawRoundedRect(badge, kBadgeHeight / 2.0, kBadgeHeight / 2.0);
    painter.setPen(theme::kOnPrimary);
    painter.drawText(badge, Qt::AlignCenter, duration);
}

void MediaMessagePreview::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the box, after dragging away, opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
}

void MediaMessagePreview::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        open();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace dravik
