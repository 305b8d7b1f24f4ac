/*
 * Wraps the chat in a widget that takes file drags and covers it with a panel while they hover.
 * The drag handlers ask active() whether drags are welcome and report to setHover(), which shows
 * or hides the panel; a drop turns the dragged URLs into paths and hands them to the callback
 * given at construction. The panel lies outside the layout, so its geometry is set by hand on a
 * resize and on a hover change.
 */
#include "ui/chat/chat_file_drop.h"

#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

namespace dravik {
namespace {

constexpr int kUploadIconSize = 44;
constexpr int kTargetLines = 2;
constexpr int kOverlayInset = 8;
constexpr int kOverlayAlpha = 0xF2;
constexpr qreal kBorderWidth = 2;

// The panel over the chat while files are dragged onto it.
class DropOverlay : public QWidget {
public:
    explicit DropOverlay(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName("chat-file-drop-overlay");
        // Takes the panel out of hit testing, so raising it in mid-drag does not put it between
        // the pointer and the chat.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName("松开以添加文件");
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = theme::kSurface;
        fill.setAlpha(kOverlayAlpha);
        painter.setPen(QPen(theme::kPrimary, kBorderWidth));
        painter.setBrush(fill);
        // The pen is centred on the rectangle's edge, so half its width is added to the inset: 8 +
        // 1 puts the edge at 9, and the 2-pixel stroke covers 8 to 10.
        const qreal half = kBorderWidth / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(kOverlayInset + half, kOverlayInset + half,
                                                        -kOverlayInset - half, -kOverlayInset - half),
                                theme::kRadiusLarge, theme::kRadiusLarge);
    }
};

Label *centred(const QString &text, theme::TextStyle style, QWidget *parent)
{
    auto *label = new Label(text, style, parent);
    label->setAlignment(Qt::AlignHCenter);
    label->setWrapping(true);
    return label;
}

} // namespace

ChatFileDrop::ChatFileDrop(QWidget *child, OnDrop onDrop, QWidget *parent)
    : QWidget(parent)
    , m_onDrop(std::move(onDrop))
    , m_overlay(new DropOverlay(this))
{
    setObjectName("chat-file-drop");
    setAcceptDrops(true);
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    // Adding the child reparents it to this widget after the overlay was made, which stacks it
    // above the overlay; setHover() therefore has to raise the overlay.
    fill->addWidget(child);

    auto *column = new QVBoxLayout(m_overlay);
    column->setSpacing(theme::kGap);
    column->addStretch(1);
    auto *icon = new IconView(Icon("tray-arrow-up"), kUploadIconSize, m_overlay);
    icon->setColor(theme::kPrimary);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(centred("松开以添加文件", theme::TextStyle::Heading, m_overlay));
    m_target = centred({}, theme::TextStyle::Body, m_overlay);
    m_target->setObjectName("chat-file-drop-target");
    m_target->setMaximumLines(kTargetLines);
    column->addWidget(m_target);
    auto *limit = centred("支持多个文件，每个不超过 100 MiB", theme::TextStyle::Caption, m_overlay);
    limit->setColor(theme::kSecondaryText);
    column->addWidget(limit);
    column->addStretch(1);
    m_overlay->hide();
}

void ChatFileDrop::setTargetTitle(const QString &title)
{
    m_target->setText("发送到：" + title);
}

bool ChatFileDrop::active() const
{
    if (m_enabled && !m_enabled())
        return false;
    // Outside any navigator the target counts as on top, while a navigator without a top widget
    // takes no drags. isAncestorOf() does not count the widget itself, hence the separate
    // comparison.
    const Navigator *navigator = Navigator::of(this);
    const QWidget *top = navigator ? navigator->top() : nullptr;
    return !navigator || (top && (top == this || top->isAncestorOf(this)));
}

void ChatFileDrop::dragEnterEvent(QDragEnterEvent *event)
{
    if (!active() || !event->mimeData()->hasUrls()) {
        setHover(false);
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setHover(true);
}

void ChatFileDrop::dragMoveEvent(QDragMoveEvent *event)
{
    // The enabled check and the navigator's top can change in mid-drag, so both are asked again at
    // each move.
    if (active())
        event->acceptProposedAction();
    else
        setHover(false);
}

void ChatFileDrop::dragLeaveEvent(QDragLeaveEvent *)
{
    setHover(false);
}

void ChatFileDrop::dropEvent(QDropEvent *event)
{
    // Qt sends no leave event after a drop, so the panel has to go here, before the early return.
    setHover(false);
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!active() || urls.isEmpty())
        return;
    event->acceptProposedAction();
    QStringList paths;
    // Keeps one entry per URL: a local file followed by a web link gives two paths, the second one
    // empty.
    for (const QUrl &url : urls)
        paths.append(url.isLocalFile() ? url.toLocalFile() : QString());
    m_onDrop(paths);
}

void ChatFileDrop::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_overlay->setGeometry(rect());
}

void ChatFileDrop::setHover(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    m_overlay->setGeometry(rect());
    m_overlay->setVisible(hovering);
    m_overlay->raise();
}

} // namespace dravik
