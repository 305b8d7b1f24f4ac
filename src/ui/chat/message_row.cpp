/*
 * Shows one message of a list: avatar, sender, forwarded line, bubble and footer, or a lone line
 * for a call record. applyData() pushes m_data into the child widgets, and place() works out the
 * rectangles for a width without moving anything. heightAt() takes the height from that result and
 * resizeEvent() the geometry, so both follow the same rules. The height is cached for one width,
 * so a change that can alter it has to reset m_measuredWidth. Presses leave the row as signals for
 * retry, options and selection.
 */
#include "ui/chat/message_row.h"

#include "base/clock.h"
#include "core/chat/content_plan.h"
#include "core/state/app_state.h"

#include "ui/chat/message_content.h"
#include "ui/common/avatar_painter.h"
#include "ui/kit/display_text.h"
#include "ui/kit/gestures.h"
#include "ui/kit/icon.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"
#include "ui/kit/theme.h"
#include "ui/kit/toggles.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <array>

namespace dravik {

namespace {

constexpr qreal kBubbleRadius = 6;
constexpr qreal kHighlightRadius = 12;
constexpr qreal kHighlightOpacity = 0.1;
constexpr int kRowMargin = theme::kGapLarge;
constexpr int kRowGap = theme::kGapSmall;
constexpr int kAvatarGap = theme::kGap + 2;
constexpr int kCheckWidth = 28;
constexpr int kMoreIconSize = 14;
const QColor kOwnBubble{0x95, 0xEC, 0x69};
// Set on a widget whose long press opens the options already.
const char *const kWatchedProperty = "dravik-long-press";

// Whether the rows show the same: all of their data but what their taps do, of which only the presence shows.
bool showsAlike(const MessageRowData &a, const MessageRowData &b)
{
    // Two std::function objects can't be compared, so the callbacks count just as set or unset.
    const auto present = [](const MessageRowData &data) {
        return std::array{bool(data.mediaPreview), bool(data.onOpenAttachment),    bool(data.onSaveAs),
                          bool(data.onCardAction), bool(data.onOpenMergedForward), bool(data.onOpenLink),
                          bool(data.onVoiceTap)};
    };
    // A new field of MessageRowData that shows has to be added here, or setData() takes a row that
    // changed only in it as alike and leaves the old look.
    return a.message == b.message && a.senderName == b.senderName && a.avatar == b.avatar && a.mine == b.mine &&
           a.pending == b.pending && a.pendingStatus == b.pendingStatus && a.selecting == b.selecting &&
           a.selected == b.selected && a.selectable == b.selectable && a.selectionHeld == b.selectionHeld &&
           a.voiceLoading == b.voiceLoading && a.voicePlaying == b.voicePlaying && present(a) == present(b);
}

// The rounded box behind a message's body.
class Bubble : public QWidget {
public:
    explicit Bubble(QWidget *parent)
        : QWidget(parent)
    {
    }
    void setOwn(bool own)
    {
        m_own = own;
        update();
    }
    // Needs a layout on the bubble already, which the row's constructor installs right after
    // creating it. Flush means no margins, otherwise 10 at the sides and 8 above and below.
    void setFlush(bool flush) { layout()->setContentsMargins(flush ? QMargins() : QMargins(10, 8, 10, 8)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_own ? kOwnBubble : theme::kSurface);
        painter.drawRoundedRect(QRectF(rect()), kBubbleRadius, kBubbleRadius);
    }

private:
    bool m_own = false;
};

// The time under the bubble with its "more" mark, or an outbox row's sending state. A click on it is its own.
class Footer : public QWidget {
public:
    // The text and the mark are created without a parent; setParent() makes the footer their
    // owner.
    Footer(Label *text, QWidget *more, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName("message-footer");
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(theme::kGapSmall);
        text->setParent(this);
        more->setParent(this);
        row->addWidget(text);
        row->addWidget(more, 0, Qt::AlignVCenter);
    }

    std::function<void()> onClick;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool presses = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                             event->key() == Qt::Key_Space || event->key() == Qt::Key_Menu;
        if (presses && onClick)
            onClick();
        else
            QWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent *event) override
    {
        // Focus that came by Tab or Shift+Tab shows the ring; focus from a click or from code
        // doesn't. The reason is kept because paintEvent() can't ask for it later.
        m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        update();
    }
    void focusOutEvent(QFocusEvent *) override { update(); }
    void paintEvent(QPaintEvent *) override
    {
        if (!m_keyboardFocus || !hasFocus())
            return;
        QPainter painter(this);
        theme::paintFocusRing(painter, QRectF(rect()), theme::kRadiusSmall);
    }
    // Accepting a left press makes Qt send the release here too, where one outside the footer
    // calls the click off. Other buttons are left to the parent.
    void mousePressEvent(QMouseEvent *event) override { event->setAccepted(event->button() == Qt::LeftButton); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            onClick();
    }

private:
    bool m_keyboardFocus = false;
};

} // namespace

MessageRow::MessageRow(AppState &state, AvatarPainter &avatars, MessageRowData data, QString conversationId,
                       QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_avatars(avatars)
    , m_data(std::move(data))
    , m_conversationId(std::move(conversationId))
{
    m_check = new CheckBox({}, this);
    m_check->setObjectName("message-select");
    connect(m_check, &CheckBox::clicked, this, [this] {
        // The box shows the selection; only the selection changes it.
        m_check->setChecked(m_data.selected);
        emit selectionToggled();
    });

    m_sender = new Label({}, theme::TextStyle::Caption, this);
    m_sender->setColor(theme::kSecondaryText);
    m_forwarded = new Label({}, theme::TextStyle::Caption, this);
    m_forwarded->setObjectName("message-forwarded");
    m_forwarded->setColor(theme::kSecondaryText);

    auto *bubble = new Bubble(this);
    new QVBoxLayout(bubble);
    m_bubble = bubble;
    m_content = new MessageContent(contentOptions(), bubble);
    bubble->layout()->addWidget(m_content);

    m_footerText = new Label({}, theme::TextStyle::Caption);
    auto *more = new IconView(Icon("dots-horizontal"), kMoreIconSize);
    more->setObjectName("message-more");
    m_more = more;
    auto *footer = new Footer(m_footerText, more, this);
    // The same press means retry on an outbox row and options elsewhere. The callback gets no
    // position, as a key press has none, so the pointer's is taken.
    footer->onClick = [this] {
        if (m_data.pending)
            emit retryPressed();
        else if (offersOptions())
            emit optionsRequested(QCursor::pos(), false);
    };
    m_footer = footer;

    watchLongPress(*m_footer);
    applyData();
}

// A list is given all of its rows again when the selection, a playback or the whole window changes. A row that shows
// the same is left as it is, since laying out thousands of rows again would hold the screen up; its taps, made for the
// same message, do the same.
void MessageRow::setData(MessageRowData data)
{
    const bool alike = showsAlike(m_data, data) && now() < m_footerValidUntil;
    // Kept even for a row that looks alike. The content widget still holds the callbacks from the
    // last applyData(), so an alike row goes on with those.
    m_data = std::move(data);
    if (!alike)
        applyData();
}

void MessageRow::setTrailingRoom(int pixels)
{
    if (pixels == m_trailingRoom)
        return;
    m_trailingRoom = pixels;
    // The room narrows the column, which can rewrap the bubble, so the cached height no longer
    // holds.
    m_measuredWidth = -1;
    placeParts();
}

// Brings the widgets in line with m_data. The order counts: visibility is set before placing
// because place() skips a hidden sender or forwarded line, and the content gets its options before
// contentKind() is asked, as the margins depend on the answer.
void MessageRow::applyData()
{
    const bool callRecord = isCallRecord();
    setObjectName((m_data.pending ? "pending-message-"
                   : callRecord   ? "call-record-"
                                  : "message-") +
                  m_data.message.id());
    // The press area that opens the options.
    m_bubble->setObjectName("message-actions-" + m_data.message.id());
    m_sender->setText(m_data.senderName);
    m_sender->setVisible(!callRecord && !m_data.mine && !m_data.senderName.isEmpty());
    m_forwarded->setText(forwardedText());
    m_forwarded->setVisible(!callRecord && !m_forwarded->text().isEmpty());
    // Shown only when it was hidden: showing it lays its body out at whatever size it has before the row places it.
    if (m_bubble->isHidden() != callRecord)
        m_bubble->setVisible(!callRecord);
    static_cast<Bubble *>(m_bubble)->setOwn(m_data.mine);
    m_content->setOptions(contentOptions());
    // Only a picture or video reaches the bubble's edges; an expired one is a line of text like any other.
    static_cast<Bubble *>(m_bubble)->setFlush(m_content->contentKind() == ContentKind::Media);
    // The parts of a body that take presses themselves, such as a picture or a card's buttons, are held too.
    watchLongPress(*m_bubble);
    for (QWidget *part : m_bubble->findChildren<QWidget *>())
        watchLongPress(*part);

    m_footerText->setText(footerText());
    // The next local midnight, kept in UTC: set at 23:50 on the 3rd, it is 00:00 on the 4th. From
    // then on setData() applies even alike data, so the footer's time is written afresh on a new
    // day.
    m_footerValidUntil = QDateTime(now().toLocalTime().date().addDays(1), QTime(0, 0)).toUTC();
    m_footerText->setTextStyle(theme::TextStyle::Caption);
    m_footerText->setColor(m_data.pendingStatus ? theme::kError : theme::kSecondaryText);
    if (callRecord)
        m_footerText->setAlignment(Qt::AlignCenter);
    m_more->setVisible(!m_data.pending && !callRecord);
    m_footer->setCursor(m_data.pending || !callRecord ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_footer->setAccessibleName(m_footerText->text());
    // Without focus the footer can't be pressed by key either; while selecting, this matches the
    // mouse, which the parts let through.
    m_footer->setFocusPolicy(callRecord || m_data.selecting ? Qt::NoFocus : Qt::TabFocus);
    m_footer->adjustSize();

    m_check->setVisible(m_data.selecting && !callRecord);
    m_check->setChecked(m_data.selected);
    m_check->setEnabled(m_data.selectable && !m_data.selectionHeld);
    m_check->setAccessibleName(m_data.selectable ? kSelectableName : kUnselectableName);
    // While selecting, the row as a whole takes the clicks and its parts none.
    for (QWidget *part : parts())
        part->setAttribute(Qt::WA_TransparentForMouseEvents, m_data.selecting);
    setCursor(m_data.selecting && m_data.selectable ? Qt::PointingHandCursor : Qt::ArrowCursor);

    setAccessibleName(callRecord ? m_footerText->text() : m_data.senderName + " " + m_content->accessibleText());
    m_measuredWidth = -1;
    placeParts();
    // placeParts() repaints the avatar only when it moves; this covers a new picture in the same
    // place.
    update(m_avatarRect);
}

MessageContentOptions MessageRow::contentOptions() const
{
    // Nothing in a message still being sent acts, but a link tells where it goes.
    const bool acts = !m_data.pending;
    return {.appState = &m_state,
            .conversationId = m_conversationId,
            .message = m_data.message,
            .mine = m_data.mine,
            .pending = m_data.pending,
            .voiceLoading = m_data.voiceLoading,
            .voicePlaying = m_data.voicePlaying,
            .hasLocalCopy = localCopyCheck(m_state.historyFiles()),
            .mediaPreview = m_data.mediaPreview,
            .onVoiceTap = acts ? m_data.onVoiceTap : nullptr,
            .onOpenAttachment = acts ? m_data.onOpenAttachment : nullptr,
            .onSaveAs = acts ? m_data.onSaveAs : nullptr,
            .onCardAction = acts ? m_data.onCardAction : nullptr,
            .onOpenMergedForward = acts ? m_data.onOpenMergedForward : nullptr,
            .onOpenLink = m_data.onOpenLink};
}

void MessageRow::watchLongPress(QWidget &target)
{
    // The mark gives a widget one LongPress at most. Without it each applyData() would add
    // another, and one press would ask for the options several times.
    if (target.property(kWatchedProperty).toBool())
        return;
    target.setProperty(kWatchedProperty, true);
    auto *press = new LongPress(target);
    connect(press, &LongPress::pressed, this, [this](QPoint position) {
        if (offersOptions())
            emit optionsRequested(position, false);
    });
}

QList<QWidget *> MessageRow::parts() const
{
    return {m_sender, m_forwarded, m_bubble, m_footer};
}

QString MessageRow::footerText() const
{
    if (isCallRecord())
        return m_data.message.body().text().value_or(kCallRecordText);
    if (m_data.pending)
        return m_data.pendingStatus.value_or(kSendingText);
    const auto created = m_data.message.createdAt();
    QString text = created ? shortTime(*created) : QString();
    if (m_data.mine)
        text += kSavedSuffix;
    return text;
}

QString MessageRow::forwardedText() const
{
    if (m_data.pending)
        return {};
    const auto from = m_data.message.forwardedFrom();
    if (!from)
        return {};
    const QString name = from->senderName().isEmpty() ? QString("成员") : from->senderName();
    return kForwardedPrefix + name + " · " + shortTime(from->createdAtText());
}

// A call record is one line across the row with a double gap above and below; the other rectangles
// stay empty, so no avatar is drawn. QRect::bottom() is inclusive: a top of 10 and a height of 16
// give 25, and the + 1 leads to the true edge at 26, here and in place().
MessageRow::Placement MessageRow::placeCallRecord(int width) const
{
    Placement placement;
    const int inner = std::max(1, width - 2 * kRowMargin);
    placement.footer = QRect(kRowMargin, kRowGap * 2, inner, m_footerText->sizeHint().height());
    placement.height = placement.footer.bottom() + 1 + kRowGap * 2;
    return placement;
}

// Works downwards with top as the running edge and changes no widget, which lets heightAt() and
// contextMenuEvent() call it freely. It reads isHidden() and size hints, so applyData() must have
// set the parts first.
MessageRow::Placement MessageRow::place(int width) const
{
    if (isCallRecord())
        return placeCallRecord(width);
    // The parts are placed by hand: a bubble is as wide as its body wants, up to its share of the window, and its
    // height follows from that width.
    Placement placement;
    int left = kRowMargin;
    // The larger of margin and trailing room counts, not their sum: a room of 40 and a margin of
    // 16 would leave 40 free.
    const int right = std::max(left + 1, width - std::max(kRowMargin, m_trailingRoom));
    int top = kRowGap;
    if (m_data.selecting) {
        placement.check = QRect(left, top, kCheckWidth, kAvatarSize);
        left += kCheckWidth + theme::kGap;
    }
    int columnLeft = left + kAvatarSize + kAvatarGap;
    int columnRight = right;
    placement.avatar = QRect(left, top, kAvatarSize, kAvatarSize);
    if (m_data.mine) {
        // moveRight() takes the last pixel inside, so for a right of 380 the avatar ends at 379.
        // An own message's column ends before the avatar, while another's starts after it.
        placement.avatar.moveRight(right - 1);
        columnLeft = left;
        columnRight = right - kAvatarSize - kAvatarGap;
    }
    const int column = std::max(1, columnRight - columnLeft);
    const auto aligned = [&](int partWidth) { return m_data.mine ? columnRight - partWidth : columnLeft; };

    if (!m_sender->isHidden()) {
        const int senderWidth = std::min(column, m_sender->sizeHint().width());
        placement.sender = QRect(aligned(senderWidth), top, senderWidth, m_sender->sizeHint().height());
        top = placement.sender.bottom() + 1 + kRowGap;
    }
    if (!m_forwarded->isHidden()) {
        const int forwardedWidth = std::min(column, m_forwarded->sizeHint().width());
        placement.forwarded = QRect(aligned(forwardedWidth), top, forwardedWidth, m_forwarded->sizeHint().height());
        top = placement.forwarded.bottom() + 1 + kRowGap;
    }
    const int windowWidth = window() ? window()->width() : width;
    // A bubble also leaves the room of an avatar free on its open side, so that a long one still reads as one side's.
    const int widest = std::clamp(int(windowWidth * kBubbleShare), 1, std::max(1, column - kAvatarSize - kAvatarGap));
    const int bubbleWidth = std::clamp(m_bubble->sizeHint().width(), 1, widest);
    const int bubbleHeight =
        m_bubble->hasHeightForWidth() ? m_bubble->heightForWidth(bubbleWidth) : m_bubble->sizeHint().height();
    placement.bubble = QRect(aligned(bubbleWidth), top, bubbleWidth, bubbleHeight);
    top = placement.bubble.bottom() + 1 + kRowGap;
    const QSize footer = m_footer->sizeHint();
    const int footerWidth = std::min(column, footer.width());
    placement.footer = QRect(aligned(footerWidth), top, footerWidth, footer.height());
    // The lower of the two ends counts, so a short message still leaves room for its whole avatar.
    placement.height = std::max(placement.footer.bottom(), placement.avatar.bottom()) + 1 + kRowGap;
    // Only now is the bubble's place known: the box, as tall as an avatar, is centred on it.
    if (m_data.selecting)
        placement.check.moveTop(placement.bubble.center().y() - kAvatarSize / 2);
    return placement;
}

// Remembers the last width alone. No row is -1 wide, so setting m_measuredWidth to that forces a
// new measure.
int MessageRow::heightAt(int width)
{
    if (width != m_measuredWidth) {
        m_measuredWidth = width;
        m_measuredHeight = place(width).height;
    }
    return m_measuredHeight;
}

void MessageRow::placeParts()
{
    // A row out of view is placed when it comes into view.
    if (isVisible())
        resizeEvent(nullptr);
}

void MessageRow::showEvent(QShowEvent *)
{
    resizeEvent(nullptr);
}

void MessageRow::resizeEvent(QResizeEvent *)
{
    const auto placement = place(width());
    m_check->setGeometry(placement.check);
    // The avatar is painted, not a widget, so moving it means repainting both the spot it leaves
    // and the one it takes.
    if (placement.avatar != m_avatarRect) {
        update(m_avatarRect);
        m_avatarRect = placement.avatar;
        update(m_avatarRect);
    }
    m_sender->setGeometry(placement.sender);
    m_forwarded->setGeometry(placement.forwarded);
    m_bubble->setGeometry(placement.bubble);
    m_footer->setGeometry(placement.footer);
}

void MessageRow::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void MessageRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_highlighted) {
        QColor tint = theme::kPrimary;
        tint.setAlphaF(kHighlightOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(rect()), kHighlightRadius, kHighlightRadius);
    }
    if (!m_avatarRect.isEmpty())
        m_avatars.paintPerson(painter, QRectF(m_avatarRect), m_data.avatar);
}

void MessageRow::contextMenuEvent(QContextMenuEvent *event)
{
    // The options open within the box around sender, forwarded line, bubble and footer; united()
    // passes over null rectangles. The signal carries true here and false for long presses and the
    // footer, so a receiver can tell them apart.
    const auto placement = place(width());
    const QRect column = placement.sender.united(placement.forwarded).united(placement.bubble).united(placement.footer);
    if (offersOptions() && column.contains(event->pos())) {
        emit optionsRequested(event->globalPos(), true);
        return;
    }
    event->ignore();
}

void MessageRow::mousePressEvent(QMouseEvent *event)
{
    // Accepted only when the row can be selected, so that Qt sends the release here; otherwise the
    // press goes on to the parent.
    m_pressedForSelection = m_data.selecting && m_data.selectable && event->button() == Qt::LeftButton;
    event->setAccepted(m_pressedForSelection);
}

void MessageRow::mouseReleaseEvent(QMouseEvent *event)
{
    // The flag from the press is read, then cleared, so one press toggles at most once. While the
    // selection is held, the click is taken but changes nothing.
    const bool toggles = m_pressedForSelection && rect().contains(event->position().toPoint());
    m_pressedForSelection = false;
    if (toggles && !m_data.selectionHeld)
        emit selectionToggled();
}

bool MessageRow::event(QEvent *event)
{
    // A body laid out anew (a picture that arrived, a secret shown) is measured again.
    if (event->type() == QEvent::LayoutRequest) {
        // Clearing the width makes heightAt() measure anew; the parts are moved at once within the
        // size the row has now.
        m_measuredWidth = -1;
        resizeEvent(nullptr);
    }
    return QWidget::event(event);
}

} // namespace dravik
