/*
 * Holds the input area of a chat: text field, mention picker, pending images, emoji and more
 * panels, and the secret, Markdown and voice modes. Input handlers change a few flags and then
 * call refresh(), which derives what is visible and enabled from them. Sending is left to the
 * owner: sendRequested goes out, the owner takes a snapshot with message(), removes it with
 * takeText() and can put it back with returnText() on failure. Text and secret mode are saved
 * together as the conversation's draft, so code that changes either has to save the draft too.
 */
#include "ui/chat/composer.h"

#include "core/state/app_state.h"
#include "core/state/conversation_operations.h"
#include "ui/chat/composer_panels.h"
#include "ui/chat/mention_picker.h"
#include "ui/chat/pending_image_strip.h"
#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/text_field.h"
#include "ui/kit/theme.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kFewestLines = 1;
constexpr int kMostLines = 5;

const QString kSecretHint = QStringLiteral("保密消息（仅真人可见，不经过 Agent）");
const QString kMarkdownHint = QStringLiteral("Markdown 信息");
const QString kSecretNotice = QStringLiteral("保密消息仅投递给真人成员，Agent、事件流与推送都不会收到；"
                                             "本版服务端仍以现有消息表存储，加密与保留期待定。");

// True while an input method holds text that is not committed yet. Enter and the arrow keys then
// belong to the input method and must not drive the mention picker.
bool composing(const QPlainTextEdit &edit)
{
    const QTextLayout *layout = edit.textCursor().block().layout();
    return layout && !layout->preeditAreaText().isEmpty();
}

// The type check must come before the cast: only these three event types are QDropEvent or derive
// from it. A drag of plain text has no URLs and is left to the editor.
bool carriesFiles(const QEvent &event)
{
    const QEvent::Type type = event.type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    return static_cast<const QDropEvent &>(event).mimeData()->hasUrls();
}

Label *modeLine(const QString &text, const QColor &color, QWidget *parent)
{
    auto *line = new Label(text, theme::TextStyle::Caption, parent);
    line->setColor(color);
    line->setWrapping(true);
    line->setContentsMargins(theme::kGapLarge, 0, theme::kGapLarge, theme::kGap);
    return line;
}

} // namespace

// Children are created in the initializer list and stacked in the column from top to bottom, with
// the picker above the input row and the more panel last.
Composer::Composer(AppState &state, ConversationRecord conversation, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_conversation(std::move(conversation))
    , m_conversationId(m_conversation.id())
    , m_pendingImages(this)
    , m_picker(new MentionPicker(state, this))
    , m_strip(new PendingImageStrip(this))
    , m_inputRow(new QWidget(this))
    , m_emojiPanel(new EmojiPanel(this))
    , m_markdownLine(modeLine("Markdown 模式", theme::kPrimary, this))
    , m_secretLine(modeLine(kSecretNotice, theme::kCaution, this))
    , m_morePanel(new MorePanel(this))
{
    setObjectName("composer");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget *part : {static_cast<QWidget *>(m_picker), static_cast<QWidget *>(m_strip), m_inputRow,
                          static_cast<QWidget *>(m_emojiPanel), static_cast<QWidget *>(m_markdownLine),
                          static_cast<QWidget *>(m_secretLine), static_cast<QWidget *>(m_morePanel)})
        column->addWidget(part);
    buildInputRow();
    buildMorePanel();

    connect(m_picker, &MentionPicker::chosen, this, &Composer::chooseMention);
    connect(m_emojiPanel, &EmojiPanel::chosen, this, &Composer::insertEmoji);
    connect(m_emojiPanel, &EmojiPanel::closeRequested, this, &Composer::toggleEmoji);
    connect(m_strip, &PendingImageStrip::removeRequested, this,
            [this](const QString &imageId) { removePendingImage(imageId); });

    // The draft comes back as it was typed: a secret stays a secret.
    const ConversationOperations &operations = m_state.conversationOperations();
    // The mode is read before the first refresh(), so the field never appears as a plain one with
    // a secret draft in it.
    m_secretMode = operations.draftIsSecret(m_conversationId);
    m_field->setText(operations.draft(m_conversationId));
    m_field->input()->moveCursor(QTextCursor::End);
    // Connected only after the draft is in the field, so restoring it does not run textChanged()
    // and save it again.
    connect(m_field, &TextArea::textEdited, this, &Composer::textChanged);
    refresh();
}

// Drops the pending image copies, which would otherwise outlive the composer that lists them.
Composer::~Composer()
{
    m_pendingImages.clear();
}

void Composer::clearPendingImages()
{
    // Deleting a copy is done at once; the task only reports it.
    m_pendingImages.clear();
    refresh();
}

// Lays out voice switch, field, emoji, more and send from left to right. setHoldToTalk() relies on
// this order for its insert position.
void Composer::buildInputRow()
{
    auto *row = new QHBoxLayout(m_inputRow);
    row->setContentsMargins(theme::kGapMedium, theme::kGap, theme::kGapMedium, theme::kGap);
    row->setSpacing(theme::kGap);

    m_voiceSwitch = new IconButton(Icon("microphone-outline"), "语音消息", m_inputRow);
    m_voiceSwitch->setObjectName("voice-mode-button");
    connect(m_voiceSwitch, &QAbstractButton::clicked, this, &Composer::toggleVoiceMode);
    row->addWidget(m_voiceSwitch, 0, Qt::AlignBottom);

    m_field = new TextArea({}, kFewestLines, kMostLines, m_inputRow);
    m_field->setObjectName("composer-field");
    m_field->input()->setAccessibleName("消息");
    m_field->setSubmitOnEnter(true);
    // Both the editor and its viewport are watched: keys arrive at the editor, while presses land
    // on the viewport.
    m_field->input()->installEventFilter(this);
    m_field->input()->viewport()->installEventFilter(this);
    connect(m_field, &TextArea::submitted, this, &Composer::requestSend);
    row->addWidget(m_field, 1, Qt::AlignBottom);

    m_emojiButton = new IconButton(Icon("emoticon-outline"), "表情", m_inputRow);
    m_emojiButton->setObjectName("emoji-button");
    connect(m_emojiButton, &QAbstractButton::clicked, this, &Composer::toggleEmoji);
    row->addWidget(m_emojiButton, 0, Qt::AlignBottom);

    m_moreButton = new IconButton(Icon("plus-circle-outline"), "更多功能", m_inputRow);
    m_moreButton->setObjectName("more-button");
    connect(m_moreButton, &QAbstractButton::clicked, this, &Composer::toggleMorePanel);
    row->addWidget(m_moreButton, 0, Qt::AlignBottom);

    m_sendButton = new Button("发送", Button::Kind::Primary, m_inputRow);
    m_sendButton->setObjectName("send-button");
    m_sendButton->setDense(true);
    connect(m_sendButton, &QAbstractButton::clicked, this, &Composer::requestSend);
    row->addWidget(m_sendButton, 0, Qt::AlignBottom);
}

// Fills the panel with its tiles. The secret and Markdown tiles connect straight to their toggles,
// which close the panel themselves.
void Composer::buildMorePanel()
{
    // Wraps an action so that the panel is closed and redrawn first; the action may open a dialog,
    // which should not find the panel still open.
    const auto closeThen = [this](auto action) {
        return [this, action] {
            m_morePanelOpen = false;
            refresh();
            action();
        };
    };
    ActionTile *image = m_morePanel->add("more-image", Icon("image-outline"), "图片");
    connect(image, &QAbstractButton::clicked, this, closeThen([this] { emit attachRequested("image"); }));
    ActionTile *paste = m_morePanel->add("more-paste", Icon("content-paste"), "粘贴图片");
    connect(paste, &QAbstractButton::clicked, this, closeThen([this] { emit pasteRequested(false); }));
    m_secretTile = m_morePanel->add("more-secret", Icon("lock-outline"), "保密消息");
    connect(m_secretTile, &QAbstractButton::clicked, this, &Composer::toggleSecretMode);
    ActionTile *video = m_morePanel->add("more-video", Icon("video-outline"), "视频");
    connect(video, &QAbstractButton::clicked, this, closeThen([this] { emit attachRequested("video"); }));
    ActionTile *file = m_morePanel->add("more-file", Icon("file-outline"), "文件");
    // The file tile passes an empty kind, where the image and video tiles name theirs.
    connect(file, &QAbstractButton::clicked, this, closeThen([this] { emit attachRequested(QString()); }));
    m_markdownTile = m_morePanel->add("more-markdown", Icon("code-tags"), "Markdown");
    connect(m_markdownTile, &QAbstractButton::clicked, this, &Composer::toggleMarkdownMode);
    ActionTile *card = m_morePanel->add("more-card", Icon("view-dashboard-outline"), "卡片");
    connect(card, &QAbstractButton::clicked, this, closeThen([this] { emit cardRequested(); }));
    ActionTile *files = m_morePanel->add("more-files", Icon("folder-outline"), "会话文件");
    connect(files, &QAbstractButton::clicked, this, closeThen([this] { emit filesRequested(); }));
    // These are the tiles that refresh() disables while an attachment is under way.
    m_attachTiles = {image, video, file};
}

// Expects a newer record of the same conversation: drafts stay keyed by the id taken at
// construction. The mention state is worked out again because it depends on the conversation's
// kind.
void Composer::setConversation(ConversationRecord conversation)
{
    m_conversation = std::move(conversation);
    updateMention();
    refresh();
}

void Composer::setMembers(QList<MemberRecord> members)
{
    m_members = std::move(members);
    refresh();
}

void Composer::setSending(bool sending)
{
    m_sending = sending;
    refresh();
}

void Composer::setAttaching(bool attaching)
{
    m_attaching = attaching;
    refresh();
}

void Composer::setCaptureBusy(bool busy)
{
    m_captureBusy = busy;
    refresh();
}

// Takes over the button and deletes the earlier one; null removes voice input, and refresh() then
// hides the voice switch.
void Composer::setHoldToTalk(QWidget *button)
{
    delete m_holdToTalk;
    m_holdToTalk = button;
    if (button) {
        button->setParent(m_inputRow);
        // Index 2 lies behind the voice switch (0) and the field (1). Button and field share the
        // stretch of 1 and are shown in turn, so the row keeps its shape when the mode changes.
        static_cast<QHBoxLayout *>(m_inputRow->layout())->insertWidget(2, button, 1);
    }
    refresh();
}

// Takes over the strip, deletes the earlier one and places the new one directly above the pending
// images. Null just removes it.
void Composer::setCapabilitiesStrip(QWidget *strip)
{
    delete m_capabilities;
    m_capabilities = strip;
    if (strip)
        static_cast<QVBoxLayout *>(layout())->insertWidget(layout()->indexOf(m_strip), strip);
    refresh();
}

// Goes to the very top of the column, above the mention picker.
void Composer::setSecurePrompt(QWidget *prompt)
{
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, prompt);
}

QString Composer::text() const
{
    return m_field->text();
}

QList<MemberRecord> Composer::mentionMatches() const
{
    return dravik::mentionMatches(m_members, m_state.userId(), m_mention.query);
}

// Pending images alone are enough to send; whitespace alone is not. Nothing can be sent while a
// send or an attachment is running.
bool Composer::canSend() const
{
    if (m_sending || m_attaching)
        return false;
    return !text().trimmed().isEmpty() || !m_pendingImages.images().isEmpty();
}

// Takes a snapshot for one send. The untrimmed text is kept in taken, so that takeText() can find
// exactly that stretch again, while the trimmed text is what goes out.
ComposerMessage Composer::message() const
{
    ComposerMessage message{.taken = text(), .text = text().trimmed(), .secret = m_secretMode};
    // A mention counts only if its inserted text still stands in the message, so deleting the name
    // withdraws it. Choosing the same member twice yields one id.
    for (const auto &[memberId, inserted] : m_chosenMentions) {
        if (message.text.contains(inserted.trimmed()) && !message.mentionIds.contains(memberId))
            message.mentionIds.append(memberId);
    }
    return message;
}

// Removes a snapshot's text from the field and returns the kind of message to send. Secret wins
// over Markdown, and it comes from the snapshot, so switching the mode in the meantime does not
// turn a secret into plain text.
QString Composer::takeText(const ComposerMessage &message)
{
    // Only what the send took goes: what was typed while the images went out stays.
    const qsizetype at = message.taken.isEmpty() ? -1 : text().indexOf(message.taken);
    if (at >= 0) {
        QTextCursor cursor(m_field->input()->document());
        cursor.setPosition(static_cast<int>(at));
        cursor.setPosition(static_cast<int>(at + message.taken.size()), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    closeMention();
    saveDraft();
    refresh();
    if (message.secret)
        return QStringLiteral("secret");
    return m_markdownMode ? QStringLiteral("markdown") : QStringLiteral("text");
}

// Undoes takeText() after a failed send. The returned text goes in front of anything typed since,
// on its own line: a returned over b gives a, a line break, then b.
void Composer::returnText(const ComposerMessage &message)
{
    if (message.taken.isEmpty())
        return;
    const QString rest = text();
    QTextCursor cursor(m_field->input()->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(rest.isEmpty() ? message.taken : message.taken + "\n");
    // A secret that failed to go out must not go out plainly on the next try.
    if (message.secret)
        m_secretMode = true;
    saveDraft();
    refresh();
}

// Saves the draft along with the flag; otherwise the next composer for this chat would come up
// secret again.
void Composer::endSecretMode()
{
    m_secretMode = false;
    saveDraft();
    refresh();
}

// Closes both panels so that the strip with the new images has room, and puts the caret back for a
// caption.
void Composer::imagesAdded()
{
    m_morePanelOpen = false;
    m_emojiPanelOpen = false;
    refresh();
    focusText();
}

void Composer::pastePlainText(const QString &text)
{
    m_field->input()->insertPlainText(text);
    focusText();
}

// Replaces the open query with the member's mention text and remembers both, so that message() can
// report the id later.
void Composer::chooseMention(const MemberRecord &member)
{
    if (!m_mention.open())
        return;
    const TextEditing before = editing();
    const TextEditing after = replaceMention(before, m_mention, member);
    // replaceMention() serves as a check here: if it changes nothing, the query no longer fits the
    // text, and the picker just closes.
    if (after == before) {
        closeMention();
        refresh();
        return;
    }
    const MentionQuery mention = m_mention;
    const QString inserted = mentionText(member);
    m_chosenMentions.append({member.id(), inserted});
    QTextCursor cursor(m_field->input()->document());
    cursor.setPosition(static_cast<int>(mention.start));
    // The range covers the character that opens the mention plus the query. With start 3 and a
    // two-letter query, positions 3 to 6 are replaced.
    cursor.setPosition(static_cast<int>(mention.start + 1 + mention.query.size()), QTextCursor::KeepAnchor);
    cursor.insertText(inserted);
    m_field->input()->setTextCursor(cursor);
    closeMention();
    refresh();
    focusText();
}

void Composer::insertEmoji(const QString &emoji)
{
    // The emoji takes the place of the selection, and the caret goes after it.
    QTextCursor cursor = m_field->input()->textCursor();
    cursor.insertText(emoji);
    m_field->input()->setTextCursor(cursor);
}

// Opening the emoji panel closes the more panel and the picker and takes focus from the field;
// closing it gives focus back. Does nothing during a voice capture.
void Composer::toggleEmoji()
{
    if (m_captureBusy)
        return;
    m_emojiPanelOpen = !m_emojiPanelOpen;
    if (m_emojiPanelOpen) {
        m_morePanelOpen = false;
        closeMention();
        m_field->input()->clearFocus();
    }
    refresh();
    if (!m_emojiPanelOpen)
        focusText();
}

// In voice mode the field is hidden, so it gets no focus.
void Composer::focusText()
{
    if (!m_voiceMode)
        m_field->input()->setFocus(Qt::OtherFocusReason);
}

// The mention query is updated before refresh(), which reads it to fill and show the picker.
void Composer::textChanged()
{
    saveDraft();
    updateMention();
    refresh();
}

// Mentions exist only in groups and only while writing; elsewhere any open query is dropped.
// Otherwise the text and the selection decide whether the caret stands in one.
void Composer::updateMention()
{
    if (m_voiceMode || m_conversation.kind() != "group") {
        m_mention = {};
        return;
    }
    const QTextCursor cursor = m_field->input()->textCursor();
    m_mention = findMentionQuery(text(), cursor.selectionStart(), cursor.selectionEnd());
}

void Composer::closeMention()
{
    m_mention = {};
}

void Composer::saveDraft()
{
    m_state.conversationOperations().setDraft(m_conversationId, text(), m_secretMode);
}

TextEditing Composer::editing() const
{
    const QTextCursor cursor = m_field->input()->textCursor();
    return {.text = text(), .selectionStart = cursor.selectionStart(), .selectionEnd = cursor.selectionEnd()};
}

// Needs a hold-to-talk button and no capture in progress. The signal goes out last, when the
// widgets already show the new mode.
void Composer::toggleVoiceMode()
{
    if (m_captureBusy || !m_holdToTalk)
        return;
    m_field->input()->clearFocus();
    m_voiceMode = !m_voiceMode;
    m_morePanelOpen = false;
    m_emojiPanelOpen = false;
    closeMention();
    refresh();
    emit voiceModeChanged(m_voiceMode);
}

void Composer::toggleMorePanel()
{
    if (m_captureBusy)
        return;
    m_field->input()->clearFocus();
    m_morePanelOpen = !m_morePanelOpen;
    if (m_morePanelOpen)
        m_emojiPanelOpen = false;
    refresh();
}

// The flag is part of the draft, so it is saved at once, even if no character is typed afterwards.
void Composer::toggleSecretMode()
{
    m_secretMode = !m_secretMode;
    m_morePanelOpen = false;
    saveDraft();
    refresh();
    focusText();
}

// Markdown needs the text field, so the toggle also leaves voice mode. The old mode is noted
// first, so that voiceModeChanged is emitted only if voice mode really ended.
void Composer::toggleMarkdownMode()
{
    m_markdownMode = !m_markdownMode;
    const bool leftVoice = m_voiceMode;
    m_voiceMode = false;
    m_morePanelOpen = false;
    refresh();
    focusText();
    if (leftVoice)
        emit voiceModeChanged(false);
}

// Enter in the field and the send button both end here, so the same check holds for both.
void Composer::requestSend()
{
    if (canSend())
        emit sendRequested();
}

// Returns true when the key is used up and must not reach the editor. False lets the editor act as
// usual, for instance submit on Enter.
bool Composer::handleKey(QKeyEvent *key)
{
    // The keypad flag is removed so that Enter on the number pad counts as a key without
    // modifiers.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool command = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    if (key->key() == Qt::Key_V && command && !(modifiers & Qt::AltModifier)) {
        // The editor's own paste is suppressed; the owner looks at the clipboard and can hand text
        // back through pastePlainText().
        emit pasteRequested(true);
        return true;
    }
    // Modified keys pass through even with the picker open, so Shift+Enter does not choose a
    // member.
    if (!m_mention.open() || composing(*m_field->input()) || modifiers != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
        m_picker->moveHighlight(-1);
        return true;
    case Qt::Key_Down:
        m_picker->moveHighlight(1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        // With no match, Enter goes on to the editor and can send the text as it stands.
        if (m_picker->matches().isEmpty())
            return false;
        m_picker->chooseHighlighted();
        return true;
    case Qt::Key_Escape:
        closeMention();
        refresh();
        return true;
    default:
        return false;
    }
}

// Plain Escape closes whichever panel is open. With no panel open it goes to the base class, so
// that a parent widget can use it.
void Composer::keyPressEvent(QKeyEvent *event)
{
    const bool panelOpen = m_morePanelOpen || m_emojiPanelOpen;
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier || !panelOpen) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_morePanelOpen = false;
    m_emojiPanelOpen = false;
    refresh();
    focusText();
}

bool Composer::eventFilter(QObject *watched, QEvent *event)
{
    QPlainTextEdit *edit = m_field->input();
    if (watched == edit && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent *>(event));
    if ((watched == edit || watched == edit->viewport()) && carriesFiles(*event)) {
        // Files go on to the chat's drop target around the composer, never into the text as addresses.
        event->ignore();
        return true;
    }
    // A tap into the text closes the panels but is not used up, so it still places the caret.
    const bool tapped = watched == edit->viewport() && event->type() == QEvent::MouseButtonPress;
    if (tapped && (m_morePanelOpen || m_emojiPanelOpen)) {
        m_morePanelOpen = false;
        m_emojiPanelOpen = false;
        refresh();
    }
    return false;
}

// The id is taken by value because the signal's argument may be gone once the task is suspended.
// An unknown id changes nothing.
Task<> Composer::removePendingImage(QString imageId)
{
    const QList<PendingImagePtr> &images = m_pendingImages.images();
    for (qsizetype index = 0; index < images.size(); ++index) {
        if (images[index]->id() == imageId) {
            co_await m_pendingImages.removeAt(index);
            // The removal shifts the list, so the index is not used again after the wait.
            break;
        }
    }
    refresh();
}

// Sets every widget from the flags, the text and the pending images, and changes none of those
// flags. Because it can run after each change in any order, handlers need not know which widgets
// their flag touches.
void Composer::refresh()
{
    const bool writing = !m_voiceMode;
    const bool pending = !m_pendingImages.images().isEmpty();
    if (m_mention.open())
        m_picker->setMatches(mentionMatches(), m_conversation.ownerId());
    m_picker->setVisible(writing && m_mention.open());
    m_strip->setImages(m_pendingImages.images());
    m_strip->setRemovable(!m_sending && !m_attaching);
    m_strip->setVisible(writing && pending);
    if (m_capabilities)
        m_capabilities->setVisible(writing && (m_morePanelOpen || pending));

    m_voiceSwitch->setVisible(m_holdToTalk != nullptr);
    m_voiceSwitch->setIcon(Icon(m_voiceMode ? "keyboard-outline" : "microphone-outline"));
    m_voiceSwitch->setTooltip(m_voiceMode ? "切换文字" : "语音消息");
    m_voiceSwitch->setEnabled(!m_captureBusy);
    m_field->setVisible(writing);
    if (m_holdToTalk)
        m_holdToTalk->setVisible(m_voiceMode);
    // Secret comes before Markdown when both are on, the same order as in takeText().
    m_field->setHint(m_secretMode ? kSecretHint : m_markdownMode ? kMarkdownHint : QString());
    m_field->setSecret(m_secretMode);

    m_emojiButton->setVisible(writing);
    m_emojiButton->setEnabled(!m_captureBusy);
    m_emojiButton->setColor(m_emojiPanelOpen ? theme::kPrimary : theme::kSecondaryText);
    m_emojiButton->setTooltip(m_emojiPanelOpen ? "收起表情" : "表情");
    // More and send share one place. Typing hi or adding an image shows send; an empty field, one
    // with spaces only, or voice mode shows more.
    const bool offerMore = m_voiceMode || (text().trimmed().isEmpty() && !pending);
    m_moreButton->setVisible(offerMore);
    m_moreButton->setEnabled(!m_captureBusy);
    m_sendButton->setVisible(!offerMore);
    m_sendButton->setEnabled(!m_sending && !m_attaching);

    m_emojiPanel->setVisible(writing && m_emojiPanelOpen);
    m_markdownLine->setVisible(writing && m_markdownMode);
    m_secretLine->setVisible(writing && m_secretMode);
    m_morePanel->setVisible(m_morePanelOpen);
    for (ActionTile *tile : m_attachTiles)
        tile->setEnabled(!m_attaching);
    m_secretTile->setSelected(m_secretMode);
    m_markdownTile->setSelected(m_markdownMode);
}

// Fills the background and draws a one-pixel line along the top edge to set the composer off from
// the messages.
void Composer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme::kSurface);
    painter.fillRect(QRect(0, 0, width(), 1), theme::kDivider);
}

} // namespace dravik
