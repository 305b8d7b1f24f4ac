/*
 * Turns one message into the widget for its body. setOptions() is the way in, for the constructor
 * and for later updates: planContent() picks the kind, and the shown body is kept, given new text
 * or replaced by build(). The stored options are replaced in all three cases, and tap handlers
 * look them up at the moment of the tap, so a kept body still calls the newest ones. The
 * accessible name is derived from the kind and the widget built, so it is set last.
 */
#include "ui/chat/message_content.h"

#include "ui/agents/agent_cards.h"
#include "ui/chat/card_content.h"
#include "ui/chat/media_frame.h"
#include "ui/chat/message_text.h"
#include "ui/chat/placeholders.h"
#include "ui/chat/secret_message_content.h"
#include "ui/chat/tap_area.h"
#include "ui/kit/button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"
#include "ui/markdown/markdown_view.h"
#include "ui/voice/voice_message_content.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dravik {

namespace {

// The space between a media caption and the edges of its bubble.
constexpr int kCaptionInset = 10;

// Stands in for a missing file name, and also leads the accessible name of a file.
const QString kDefaultFileName = "文件";

QHBoxLayout *plainRow(QWidget *owner)
{
    auto *row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::kGap);
    return row;
}

} // namespace

MessageContent::MessageContent(MessageContentOptions options, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // setOptions() adds the body to layout(), so the layout has to exist before this call.
    setOptions(std::move(options));
}

void MessageContent::setOptions(MessageContentOptions options)
{
    const ContentContext context{.hasLocalCopy = options.hasLocalCopy,
                                 .canOpenMergedForward = bool(options.onOpenMergedForward)};
    const ContentKind kind = planContent(options.message, context);
    // This and the next test compare the new options with the stored ones, so both come before the
    // move below.
    const bool keep = keepsShownBody(options, kind);
    // A secret whose text changed under the same id keeps its widget and just receives the new
    // text. Its accessible name is a fixed phrase, so it needs no renewal.
    const bool sameSecret =
        m_shown && kind == ContentKind::Secret && m_kind == kind && options.message.id() == m_options.message.id();
    m_options = std::move(options);
    m_kind = kind;
    // The new options are already stored here, which is how a kept body gets its new handlers.
    if (keep)
        return;
    if (sameSecret) {
        static_cast<SecretMessageContent *>(m_shown)->setText(TextMessageBody(body()).text().value_or(QString()));
        return;
    }
    // The old body may be the one whose click led here.
    if (m_shown) {
        // Deletion waits for the event loop; hiding takes the old body out of the layout at once,
        // so the two are not shown together.
        m_shown->hide();
        m_shown->deleteLater();
    }
    m_shown = build();
    layout()->addWidget(m_shown);
    setAccessibleName(accessibleText());
}

// Compares what the built widgets took in as values. Handlers are std::function objects, which
// cannot be compared, so mediaPreview counts only by being present or absent. When pending goes
// from true to false the body is built anew, which is how a sent file becomes one that can be
// opened.
bool MessageContent::keepsShownBody(const MessageContentOptions &next, ContentKind kind) const
{
    const auto &shown = m_options;
    return m_shown && kind == m_kind && next.message.id() == shown.message.id() &&
           next.message.kind() == shown.message.kind() && next.message.body() == shown.message.body() &&
           next.mine == shown.mine && next.pending == shown.pending && next.voiceLoading == shown.voiceLoading &&
           next.voicePlaying == shown.voicePlaying && bool(next.mediaPreview) == bool(shown.mediaPreview);
}

QWidget *MessageContent::build()
{
    switch (m_kind) {
    case ContentKind::Expired:
        return buildExpired();
    case ContentKind::Unsupported:
        return buildText(kUnsupportedText, theme::kSecondaryText);
    case ContentKind::AssignmentUnavailable:
        return buildText(kAssignmentUnavailableText, theme::kSecondaryText);
    case ContentKind::AssignmentApproval:
    case ContentKind::AuthorizationRequest:
    case ContentKind::CredentialInput:
    case ContentKind::SecureInput:
        return buildAgentRequest();
    case ContentKind::Media:
        return buildMedia();
    case ContentKind::Markdown:
        return buildMarkdown();
    case ContentKind::Secret:
        return buildSecret();
    case ContentKind::File:
        return buildFile();
    case ContentKind::Voice:
        return buildVoice();
    case ContentKind::MergedForward:
        return buildMergedForward();
    case ContentKind::Card:
        return buildCard();
    case ContentKind::Text:
        // Plain text leaves the switch for the return at the end.
        break;
    }
    return buildText(TextMessageBody(body()).text().value_or(kUnsupportedText), theme::kText);
}

QWidget *MessageContent::buildText(const QString &text, const QColor &color)
{
    return new MessageText(text, color);
}

// Gives the part of the shown body whose text can be selected: the plain text itself, the one
// inside a secret, or the Markdown view. For any other body the last cast yields null, so callers
// have to test the result.
SelectableText *MessageContent::selectableText() const
{
    if (auto *text = qobject_cast<MessageText *>(m_shown))
        return text;
    if (auto *secret = qobject_cast<SecretMessageContent *>(m_shown))
        return secret->selectableText();
    return qobject_cast<MarkdownView *>(m_shown);
}

QWidget *MessageContent::buildExpired()
{
    auto *expired = new QWidget;
    expired->setObjectName("message-expired");
    auto *row = plainRow(expired);
    row->addWidget(new IconView(Icon("timer-off-outline"), theme::kIconSize), 0, Qt::AlignTop);
    auto *text = new Label(kExpiredText, theme::TextStyle::Body);
    text->setWrapping(true);
    text->setColor(theme::kSecondaryText);
    row->addWidget(text, 1);
    return expired;
}

QWidget *MessageContent::buildMedia()
{
    const MediaMessageBody media(body());
    const bool video = m_options.message.kind() == message_kind::kVideo;
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::kGapSmall);
    QWidget *frame = nullptr;
    if (m_options.mediaPreview) {
        // The owner's factory supplies the frame and its own way of opening; the placeholder below
        // is for owners that give none.
        frame = m_options.mediaPreview(m_options.message.kind(), media);
    } else {
        auto *placeholder = new MediaFrame(video, media.width(), media.height(), media.durationMs());
        connect(placeholder, &TapArea::tapped, this, [this] {
            // The body is read again from the current options, and the handler may be unset, in
            // which case the tap does nothing.
            if (m_options.onOpenMedia)
                m_options.onOpenMedia(m_options.message.kind(), MediaMessageBody(body()));
        });
        frame = placeholder;
    }
    frame->setObjectName("media-message-" + m_options.message.id());
    layout->addWidget(frame);
    // Without a caption no line is added, so no empty margin is left under the picture.
    if (const QString caption = media.caption(); !caption.isEmpty()) {
        auto *line = new Label(caption, theme::TextStyle::Body);
        line->setObjectName("media-caption");
        // The picture reaches the bubble's edges; the caption under it keeps a bubble's inner margin.
        line->setContentsMargins(kCaptionInset, 0, kCaptionInset, kCaptionInset);
        line->setWrapping(true);
        layout->addWidget(line);
    }
    return column;
}

QWidget *MessageContent::buildMarkdown()
{
    const QString source = TextMessageBody(body()).text().value_or(QString());
    // A text of exactly the limit is still drawn as Markdown; one character more makes it plain
    // text. m_kind stays Markdown in that case, so other methods have to look at the widget's type
    // and not at the kind alone.
    if (source.size() > kLongestMarkdown)
        return buildText(source, theme::kText);
    auto *view = new MarkdownView(source);
    view->setObjectName("message-markdown");
    view->setLinkHandler([this](const QString &target) {
        // A link without a target is ignored.
        if (m_options.onOpenLink && !target.isEmpty())
            m_options.onOpenLink(target);
    });
    return view;
}

QWidget *MessageContent::buildSecret()
{
    auto *secret = new SecretMessageContent(TextMessageBody(body()).text().value_or(QString()), m_options.clipboard);
    secret->setObjectName("secret-message-" + m_options.message.id());
    return secret;
}

QWidget *MessageContent::buildFile()
{
    const QString name = MediaMessageBody(body()).name().value_or(kDefaultFileName);
    // A pending file, or one without a handler, gets a plain name part that takes no taps, and no
    // save button either.
    const bool opens = !m_options.pending && m_options.onOpenAttachment;
    auto *file = new QWidget;
    file->setObjectName("message-file");
    auto *row = plainRow(file);
    QWidget *namePart = opens ? new TapArea : new QWidget;
    namePart->setObjectName("message-file-name");
    auto *nameRow = plainRow(namePart);
    // Replaces the zero margins from plainRow(), giving the tap area some room around the icon and
    // the name.
    nameRow->setContentsMargins(theme::kGapSmall, theme::kGapSmall, theme::kGapSmall, theme::kGapSmall);
    auto *icon = new IconView(Icon("file-document"), theme::kIconSize + 8);
    icon->setColor(theme::kPrimary);
    nameRow->addWidget(icon);
    auto *label = new Label(name, theme::TextStyle::Body);
    label->setWrapping(true);
    nameRow->addWidget(label, 1);
    namePart->setAccessibleName(name);
    row->addWidget(namePart, 1);
    if (!opens)
        return file;
    // The cast holds because this point is reached only when opens is true, and the name part was
    // then made as a TapArea.
    connect(static_cast<TapArea *>(namePart), &TapArea::tapped, this, [this] {
        if (m_options.onOpenAttachment)
            m_options.onOpenAttachment(MediaMessageBody(body()));
    });
    if (m_options.onSaveAs) {
        auto *save = new IconButton(Icon("download"), "另存为…");
        save->setObjectName("message-file-save");
        connect(save, &IconButton::clicked, this, [this] {
            // Tested again although the button exists, since the options may have been replaced
            // without a rebuild.
            if (m_options.onSaveAs)
                m_options.onSaveAs();
        });
        row->addWidget(save);
    }
    return file;
}

QWidget *MessageContent::buildVoice()
{
    auto *voice = new VoiceMessageContent(int(VoiceMessageBody(body()).seconds()), m_options.mine, [this] {
        if (m_options.onVoiceTap)
            m_options.onVoiceTap();
    });
    // The state is set once here; keepsShownBody() compares both flags, so a change of either
    // builds a new widget.
    voice->setState(m_options.voiceLoading, m_options.voicePlaying);
    voice->setObjectName("message-voice");
    if (m_options.pending) {
        auto *fade = new QGraphicsOpacityEffect(voice);
        fade->setOpacity(kPendingVoiceOpacity);
        // The voice widget takes ownership of the effect.
        voice->setGraphicsEffect(fade);
    }
    return voice;
}

QWidget *MessageContent::buildCard()
{
    // Checks the handler and the pending flag at the press, against the options of that moment,
    // while acts below settles how the card is built.
    auto onAction = [this](const CardMessageBody &card, const CardActionRecord &action) {
        if (m_options.onCardAction && !m_options.pending)
            m_options.onCardAction(card, action);
    };
    const bool acts = !m_options.pending && m_options.onCardAction;
    // A card that cannot act gets an empty handler in place of one that would do nothing.
    auto *card = new CardContent(CardMessageBody(body()), acts ? CardContent::ActionHandler(onAction) : nullptr,
                                 m_options.pending);
    card->setObjectName("message-card");
    return card;
}

QWidget *MessageContent::buildMergedForward()
{
    return new MergedForwardContent(CardMessageBody(body()), [this] {
        if (m_options.onOpenMergedForward)
            m_options.onOpenMergedForward();
    });
}

// Tries the full agent card first, which needs the app state. Without that state, or when
// buildAgentCard() returns null, a placeholder with an icon and a title stands in, named after the
// kind and the message's id.
QWidget *MessageContent::buildAgentRequest()
{
    const QString id = m_options.message.id();
    if (m_options.appState) {
        if (QWidget *card = buildAgentCard(m_kind, {*m_options.appState, m_options.conversationId, m_options.message}))
            return card;
    }
    QWidget *placeholder = nullptr;
    switch (m_kind) {
    case ContentKind::AssignmentApproval:
        placeholder = new AgentRequestPlaceholder(Icon("account-check-outline"), "外派确认");
        placeholder->setObjectName("assignment-approval-" + id);
        break;
    case ContentKind::AuthorizationRequest:
        placeholder = new AgentRequestPlaceholder(Icon("shield-check-outline"), "授权请求");
        placeholder->setObjectName("authorization-request-" + id);
        break;
    case ContentKind::CredentialInput:
        placeholder = new AgentRequestPlaceholder(Icon("key-outline"), "凭据填写请求");
        placeholder->setObjectName("credential-input-" + id);
        break;
    // build() sends four kinds here and three have their own case, so this one is the secure
    // input. It alone takes its title from the body, with a fixed one when that is empty.
    default: {
        const QString title = SecureInputMessageBody(body()).title();
        placeholder = new AgentRequestPlaceholder(Icon("shield-key-outline"), title.isEmpty() ? "安全输入请求" : title);
        placeholder->setObjectName("secure-input-" + id);
        break;
    }
    }
    return placeholder;
}

// Describes the body in words for assistive technology. It runs after m_shown is assigned, because
// the Markdown and agent cases read the text back from the widget.
QString MessageContent::accessibleText() const
{
    switch (m_kind) {
    case ContentKind::Expired:
        return kExpiredText;
    case ContentKind::Unsupported:
        return kUnsupportedText;
    case ContentKind::Markdown:
        // The cast fails for a Markdown text that was too long and is shown as plain text; the
        // source is then used as it is.
        if (auto *view = qobject_cast<MarkdownView *>(m_shown))
            return view->plainText();
        return TextMessageBody(body()).text().value_or(QString());
    case ContentKind::Secret:
        // The secret's own text is kept out of the accessible name.
        return "保密消息";
    case ContentKind::Media: {
        const QString caption = MediaMessageBody(body()).caption();
        const QString kind = m_options.message.kind() == message_kind::kVideo ? "视频" : "图片";
        // A video with the caption "海边" reads "视频 海边", and without a caption just "视频".
        return caption.isEmpty() ? kind : kind + " " + caption;
    }
    case ContentKind::File:
        return kDefaultFileName + " " + MediaMessageBody(body()).name().value_or(QString());
    case ContentKind::Voice:
        return "语音 " + QString::number(VoiceMessageBody(body()).seconds()) + " 秒";
    case ContentKind::Card:
    case ContentKind::MergedForward: {
        const CardMessageBody card(body());
        const QString title = card.title().value_or(m_kind == ContentKind::Card ? "卡片" : "聊天记录");
        // Trimming removes the space that join() leaves when the card has a title and no text.
        return QStringList{title, card.text().value_or(QString())}.join(' ').trimmed();
    }
    case ContentKind::Text:
        return TextMessageBody(body()).text().value_or(kUnsupportedText);
    case ContentKind::AssignmentUnavailable:
        return kAssignmentUnavailableText;
    // Of the kinds that build() knows, the four agent requests end up here.
    default:
        // An agent's card may name itself rather than hold a label.
        if (const auto *label = m_shown->findChild<Label *>())
            return label->text();
        return m_shown->accessibleName();
    }
}

} // namespace dravik
