/*
 * Builds labelled inputs from a caption, a box that paints the fill and edge, and an error line,
 * stacked in one column. The Qt input sits inside the box, stripped of its own look, and the box
 * watches its focus events to repaint. setError() sets both the error line and the box, so the two
 * agree. TextField passes on user edits, after taking the line breaks out of a password. TextArea
 * sizes its box from the document's layout and looks at Enter before the editor does.
 */
#include "ui/kit/text_field.h"

#include "ui/kit/button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kBoxPadding = 12;
constexpr int kAreaPadding = 8;
constexpr int kLabelGap = 6;
constexpr int kRevealButtonSize = 30;

constexpr auto kBareInputStyle = "background: transparent; border: none; lineedit-password-character: 8226;";

constexpr Qt::InputMethodHints kSecretHints =
    Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhPreferLatin;

// The input draws no frame or background of its own: the box around it does.
void makeBare(QWidget *input)
{
    QPalette colors = input->palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, theme::kText);
    colors.setColor(QPalette::PlaceholderText, theme::kSecondaryText);
    colors.setColor(QPalette::Highlight, theme::kPrimarySoft.darker(115));
    colors.setColor(QPalette::HighlightedText, theme::kText);
    input->setPalette(colors);
    input->setFont(theme::font(theme::TextStyle::Body));
    input->setAutoFillBackground(false);
    // The style would otherwise give the input a frame and a background of its own.
    input->setStyleSheet(kBareInputStyle);
}

Label *makeCaption(const QString &text, QWidget *parent)
{
    auto *label = new Label(text, theme::TextStyle::BodyStrong, parent);
    label->setColor(theme::kText);
    return label;
}

Label *makeErrorLine(QWidget *parent)
{
    auto *error = new Label({}, theme::TextStyle::Caption, parent);
    error->setColor(theme::kError);
    error->setWrapping(true);
    error->hide();
    return error;
}

QVBoxLayout *makeColumn(QWidget *parent)
{
    auto *column = new QVBoxLayout(parent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kLabelGap);
    return column;
}

} // namespace

namespace detail {

FieldBox::FieldBox(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::IBeamCursor);
}

void FieldBox::watch(QWidget *input)
{
    m_input = input;
    input->installEventFilter(this);
}

void FieldBox::setError(bool error)
{
    m_error = error;
    update();
}

void FieldBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_input && m_input->hasFocus();
    const bool enabled = isEnabled();
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);

    QColor fill = m_filled ? theme::kFieldFill : theme::kSurface;
    if (!enabled)
        fill = theme::kDisabledFill;
    else if (focused)
        fill = theme::kSurface;
    // For the edge an error outranks the focus, so a field being corrected stays red until
    // setError() clears it. A filled box at rest has an edge in its own fill colour, which leaves
    // no visible line.
    QColor edge = m_filled ? fill : theme::kBorder;
    if (m_error)
        edge = theme::kError;
    else if (focused)
        edge = theme::kPrimary;
    else if (m_hovered && enabled)
        edge = m_filled ? theme::kBorder : theme::kSecondaryText;

    const qreal width = focused || m_error ? 1.6 : 1.0;
    painter.setBrush(fill);
    painter.setPen(QPen(edge, width));
    // A pen draws half its width on each side of the outline, so the rectangle shrinks by that
    // half: 0.8 for the 1.6 edge and 0.5 for the 1.0 one. The outer border then stays in place
    // when the thickness changes.
    const qreal inset = width / 2;
    painter.drawRoundedRect(area.adjusted(inset, inset, -inset, -inset), theme::kRadius, theme::kRadius);
}

bool FieldBox::eventFilter(QObject *watched, QEvent *event)
{
    // update() only schedules the paint, so hasFocus() is up to date by the time the box paints.
    // Returning false lets the input have the event as well.
    if (watched == m_input && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return false;
}

void FieldBox::mousePressEvent(QMouseEvent *)
{
    if (m_input)
        m_input->setFocus(Qt::MouseFocusReason);
}

} // namespace detail

TextField::TextField(const QString &label, Mode mode, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_box(new detail::FieldBox(this))
    , m_edit(new QLineEdit(m_box))
    , m_error(makeErrorLine(this))
{
    auto *column = makeColumn(this);
    if (!label.isEmpty()) {
        m_label = makeCaption(label, this);
        column->addWidget(m_label);
    }
    column->addWidget(m_box);
    column->addWidget(m_error);

    const bool search = mode == Mode::Search;
    m_box->setFilled(search);
    m_box->setFixedHeight(search ? theme::kDenseControlHeight : theme::kControlHeight + 2);
    // The row must exist before setLeadingIcon() runs below, because that inserts into the box's
    // layout. It inserts at 0, so the icon stands before the input whichever is added first.
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(kBoxPadding, 0, mode == Mode::Password ? 4 : kBoxPadding, 0);
    row->setSpacing(theme::kGap);

    m_edit->setFrame(false);
    makeBare(m_edit);
    m_edit->setAccessibleName(label);
    m_box->watch(m_edit);
    setFocusProxy(m_edit);
    if (search)
        setLeadingIcon(Icon("magnify"));
    row->addWidget(m_edit);

    if (mode == Mode::Password) {
        m_edit->setEchoMode(QLineEdit::Password);
        setSecret(true);
        m_reveal = new IconButton(Icon("eye-outline"), "显示密码", m_box);
        m_reveal->setFixedSize(kRevealButtonSize, kRevealButtonSize);
        // Tab reaches the button, but a click on it doesn't take the focus, so typing can go on in
        // the password.
        m_reveal->setFocusPolicy(Qt::TabFocus);
        connect(m_reveal, &QAbstractButton::clicked, this, [this] { setRevealed(!isRevealed()); });
        row->addWidget(m_reveal);
    }

    // QLineEdit::textEdited comes from user edits and not from setText(), so the setText() in
    // dropLineBreaks() doesn't bring this handler back. The argument holds the text from before
    // the cleaning, so a password is read again from the input.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_mode == Mode::Password)
            dropLineBreaks();
        emit textEdited(m_mode == Mode::Password ? m_edit->text() : text);
    });
    connect(m_edit, &QLineEdit::returnPressed, this, &TextField::submitted);
}

QString TextField::text() const
{
    return m_edit->text();
}

void TextField::setText(const QString &text)
{
    m_edit->setText(text);
}

void TextField::setHint(const QString &hint)
{
    m_edit->setPlaceholderText(hint);
}

void TextField::setError(const QString &error)
{
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_box->setError(!error.isEmpty());
}

QString TextField::error() const
{
    return m_error->text();
}

void TextField::setReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
    QPalette colors = m_edit->palette();
    colors.setColor(QPalette::Text, readOnly ? theme::kSecondaryText : theme::kText);
    m_edit->setPalette(colors);
}

void TextField::setSecret(bool secret)
{
    // All the secret hints are cleared first, so false removes them, while hints of another kind,
    // such as digits only, stay as they were.
    const Qt::InputMethodHints others = m_edit->inputMethodHints() & ~kSecretHints;
    m_edit->setInputMethodHints(secret ? others | kSecretHints : others);
}

void TextField::setLeadingIcon(const Icon &icon)
{
    if (!m_icon) {
        m_icon = new IconView(icon, theme::kIconSize, m_box);
        static_cast<QHBoxLayout *>(m_box->layout())->insertWidget(0, m_icon);
    }
    m_icon->setIcon(icon);
}

bool TextField::isRevealed() const
{
    return m_mode == Mode::Password && m_edit->echoMode() == QLineEdit::Normal;
}

void TextField::setRevealed(bool revealed)
{
    if (m_mode != Mode::Password)
        return;
    // QLineEdit::setEchoMode() changes input method hints itself: going to Normal clears the
    // sensitive and no-prediction ones. setSecret() has to come after it to put them back.
    m_edit->setEchoMode(revealed ? QLineEdit::Normal : QLineEdit::Password);
    // Shown or not, it stays secret to the input method.
    setSecret(true);
    m_reveal->setIcon(Icon(revealed ? "eye-off-outline" : "eye-outline"));
    m_reveal->setTooltip(revealed ? "隐藏密码" : "显示密码");
}

void TextField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        m_box->update();
}

void TextField::dropLineBreaks()
{
    const QString text = m_edit->text();
    // Ordinary typing ends here. Going on each time would clear the undo history with every key,
    // since setText() does that.
    if (!text.contains('\n') && !text.contains('\r'))
        return;
    // setText() moves the cursor to the end, so the position is read first and then reduced by the
    // breaks before it. For "ab\r\ncd" with the cursor at 5, after the c, two characters go and
    // the cursor lands at 3, still after the c.
    const int cursor = m_edit->cursorPosition();
    const int removedBeforeCursor = static_cast<int>(text.left(cursor).count('\n') + text.left(cursor).count('\r'));
    QString cleaned = text;
    cleaned.remove('\n').remove('\r');
    m_edit->setText(cleaned);
    m_edit->setCursorPosition(cursor - removedBeforeCursor);
}

TextArea::TextArea(const QString &label, int fewestLines, int mostLines, QWidget *parent)
    : QWidget(parent)
    , m_box(new detail::FieldBox(this))
    , m_edit(new QPlainTextEdit(m_box))
    , m_error(makeErrorLine(this))
    , m_fewestLines(std::max(1, fewestLines))
    , m_mostLines(std::max(fewestLines, mostLines))
{
    auto *column = makeColumn(this);
    if (!label.isEmpty()) {
        m_label = makeCaption(label, this);
        column->addWidget(m_label);
    }
    column->addWidget(m_box);
    column->addWidget(m_error);

    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(kAreaPadding, kAreaPadding - 2, kAreaPadding - 2, kAreaPadding - 2);
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->viewport()->setAutoFillBackground(false);
    m_edit->setTabChangesFocus(true);
    m_edit->setAccessibleName(label);
    makeBare(m_edit);
    m_edit->document()->setDocumentMargin(2);
    m_box->watch(m_edit);
    // The filter installed last runs first, so key presses come here before they reach the box's
    // filter. Focus events still get through to the box, because eventFilter() returns true only
    // for Enter.
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
    row->addWidget(m_edit);

    // textChanged also follows setText(), so unlike TextField this class reports changes made by
    // code too.
    connect(m_edit, &QPlainTextEdit::textChanged, this, &TextArea::textEdited);
    // The document's size changes when text rewraps at a new width as well as when it is edited,
    // so both refit the box.
    connect(m_edit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitLines(); });
    fitLines();
}

QString TextArea::text() const
{
    // toPlainText() would turn no-break spaces into plain ones.
    QStringList lines;
    // A block is a line as typed, not as wrapped: blocks "a", "" and "b" give "a\n\nb". An empty
    // document still has one block and gives an empty string.
    for (QTextBlock block = m_edit->document()->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    return lines.join('\n');
}

void TextArea::setText(const QString &text)
{
    m_edit->setPlainText(text);
}

void TextArea::setHint(const QString &hint)
{
    m_edit->setPlaceholderText(hint);
}

void TextArea::setError(const QString &error)
{
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_box->setError(!error.isEmpty());
}

void TextArea::setReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
}

void TextArea::setSecret(bool secret)
{
    const Qt::InputMethodHints others = m_edit->inputMethodHints() & ~kSecretHints;
    m_edit->setInputMethodHints(secret ? others | kSecretHints : others);
}

bool TextArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Enter on the number pad carries KeypadModifier; with that masked out, it is treated like the
    // main key.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ShiftModifier) {
        // Qt would put in a line separator, which is no line break to anyone reading the text.
        m_edit->insertPlainText("\n");
        return true;
    }
    // Shift+Enter was handled above whatever m_submitOnEnter says. Other combinations, and plain
    // Enter while sending is off, go on to the editor.
    if (!m_submitOnEnter || modifiers != Qt::NoModifier)
        return false;
    // While an input method composes, Enter is its business: it neither sends nor breaks the line.
    const QTextLayout *layout = m_edit->textCursor().block().layout();
    if (!layout || layout->preeditAreaText().isEmpty())
        emit submitted();
    return true;
}

int TextArea::visibleLines() const
{
    return m_visibleLines;
}

void TextArea::fitLines()
{
    // The plain-text layout measures its height in lines, wrapped lines included.
    const int lines = static_cast<int>(m_edit->document()->documentLayout()->documentSize().height());
    // With the default limits of 3 and 8, one line of text shows 3, five show 5 and twelve show 8.
    const int shown = std::clamp(lines, m_fewestLines, m_mostLines);
    if (shown == m_visibleLines)
        return;
    m_visibleLines = shown;
    const QMargins margins = m_box->layout()->contentsMargins();
    const int documentMargin = static_cast<int>(2 * m_edit->document()->documentMargin());
    // With a line spacing of 20, three lines take 60, the document margin of 2 at top and bottom
    // adds 4 and the row's margins add 6 + 6, so height is 76 and the box is fixed at 78.
    const int height = shown * m_edit->fontMetrics().lineSpacing() + documentMargin + margins.top() + margins.bottom();
    m_box->setFixedHeight(height + 2);
    m_edit->setVerticalScrollBarPolicy(lines > m_mostLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

} // namespace dravik
