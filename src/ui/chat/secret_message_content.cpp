/*
 * Keeps the real text in m_text and shows either it or the mask. The two buttons and setText
 * change the state and then call refresh, which derives the shown text, the accessible name and
 * both labels from it.
 */
#include "ui/chat/secret_message_content.h"

#include "platform/clipboard.h"
#include "ui/chat/message_text.h"
#include "ui/kit/button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dravik {

SecretMessageContent::SecretMessageContent(QString text, std::shared_ptr<Clipboard> clipboard, QWidget *parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_clipboard(std::move(clipboard))
    , m_shown(new MessageText({}))
    , m_reveal(new Button({}, Button::Kind::Text))
    , m_copy(new Button({}, Button::Kind::Text))
{
    auto *header = new QHBoxLayout;
    header->setSpacing(theme::kGapSmall);
    auto *lock = new IconView(Icon("lock"), theme::kCaptionSize + 2);
    header->addWidget(lock);
    auto *note = new Label("保密消息 · 仅真人可见", theme::TextStyle::Caption);
    note->setColor(theme::kSecondaryText);
    header->addWidget(note);
    header->addStretch();

    m_shown->setObjectName("secret-text");
    m_reveal->setObjectName("secret-reveal");
    m_reveal->setDense(true);
    m_copy->setObjectName("secret-copy");
    m_copy->setDense(true);
    connect(m_reveal, &Button::clicked, this, &SecretMessageContent::toggle);
    connect(m_copy, &Button::clicked, this, &SecretMessageContent::copy);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(theme::kGapSmall);
    buttons->addWidget(m_reveal);
    buttons->addWidget(m_copy);
    buttons->addStretch();

    // The texts and buttons were made without a parent; they get this widget as theirs when their
    // rows join its layout.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGapSmall);
    column->addLayout(header);
    column->addWidget(m_shown);
    column->addLayout(buttons);
    refresh();
}

SelectableText *SecretMessageContent::selectableText() const
{
    // Null while masked, so a caller has to check the result and ask again after the text is shown
    // or hidden.
    return m_revealed ? m_shown : nullptr;
}

void SecretMessageContent::setText(const QString &text)
{
    // Both flags stay as they were: a text that replaces a revealed one is shown at once.
    m_text = text;
    refresh();
}

void SecretMessageContent::toggle()
{
    m_revealed = !m_revealed;
    refresh();
}

void SecretMessageContent::copy()
{
    if (!m_clipboard)
        return;
    // The real text is copied even while the mask is shown. The label changes only after this
    // call, so without a clipboard it stays as it was.
    m_clipboard->setText(m_text);
    m_copied = true;
    refresh();
}

// The mask has the same length for every secret, so that it tells nothing about the text.
void SecretMessageContent::refresh()
{
    // The accessible name has to switch along with the text, or assistive tools could still read
    // out a secret that is hidden on screen.
    m_shown->setText(m_revealed ? m_text : kMask);
    m_shown->setAccessibleName(m_revealed ? m_text : "已隐藏的保密消息");
    m_reveal->setLabel(m_revealed ? "隐藏" : "显示");
    m_copy->setLabel(m_copied ? "已复制" : "复制");
}

} // namespace dravik
