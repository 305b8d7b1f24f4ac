/*
 * Draws the entries of a merged forward as a single card by turning each into a message and
 * handing it to MessageContent. Access to the conversation is tested when the page is built, at
 * each change of the app state and again when an image is opened. Once access is found missing,
 * the entries are replaced by a notice and are not built again, even if access returns. An entry
 * that cannot be drawn becomes one grey line in its place, so the others keep their order.
 */
#include "ui/chat/merged_forward_view.h"

#include "core/chat/content_plan.h"
#include "core/chat/media_reference.h"
#include "core/state/app_state.h"
#include "ui/chat/media_message_preview.h"
#include "ui/chat/media_viewer.h"
#include "ui/chat/message_content.h"
#include "ui/chat/message_text.h"
#include "ui/kit/display_text.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr auto kTitle = "聊天记录";
constexpr int kLargestWidth = 720;
// Far more than the margins' stretch, so the card takes all the width up to its largest.
constexpr int kCardStretch = 100;

bool shownKind(const QString &kind)
{
    return kind == message_kind::kText || kind == message_kind::kMarkdown || kind == message_kind::kImage;
}

Label *fixedLine(const QString &text, const QString &name)
{
    auto *line = new Label(text, theme::TextStyle::Body);
    line->setObjectName(name);
    line->setColor(theme::kSecondaryText);
    line->setWrapping(true);
    return line;
}

} // namespace

// m_access is built from the member and not from the parameter, which has been moved from by then.
// This relies on m_conversationId being declared before m_access.
MergedForwardView::MergedForwardView(AppState &state, QString conversationId, MergedForwardRecord record,
                                     QWidget *parent)
    : Page(kTitle, parent)
    , m_state(state)
    , m_conversationId(std::move(conversationId))
    , m_entries(record.entries())
    , m_access(state, m_conversationId)
{
    setObjectName("merged-forward-view");
    if (m_access.current()) {
        setBody(entriesList());
        m_entriesShown = true;
    } else {
        // No body is set yet, so checkAccess() gets past its early return and puts the notice up.
        checkAccess();
    }
    connect(&m_state, &AppState::changed, this, &MergedForwardView::checkAccess);
}

QWidget *MergedForwardView::entriesList()
{
    auto *card = new Card;
    auto *items = new QVBoxLayout(card);
    items->setContentsMargins(theme::kGapLarge, theme::kGapLarge, theme::kGapLarge, theme::kGapLarge);
    items->setSpacing(theme::kGapMedium);
    for (int index = 0; index < m_entries.size(); ++index) {
        // Dividers stand between entries only: three entries get two.
        if (index > 0)
            items->addWidget(new Divider);
        items->addWidget(entryItem(m_entries[index], index));
    }
    card->setMaximumWidth(kLargestWidth);

    // The record reads as one column, as wide as a chat's, in the middle of a wide window.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(theme::kGapLarge, theme::kGapMedium, theme::kGapLarge, theme::kGapLarge);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // In a row 1000 wide the card stops at 720 and the two stretches share the other 280, about
    // 140 on each side.
    row->addWidget(card, kCardStretch);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    auto *pane = new ScrollPane(content);
    pane->setObjectName("merged-forward-entries");
    return pane;
}

// An entry passes three tests before it is drawn: it exists and has a body, its kind is one of the
// shown ones, and an image names its file. The first failed test picks the grey line. Past them,
// entry and body can be dereferenced without another check.
QWidget *MergedForwardView::entryItem(const std::optional<MergedForwardEntry> &entry, int index)
{
    const auto body = entry ? entry->body() : std::nullopt;
    const QString kind = entry ? entry->kind() : QString();
    if (!body || !shownKind(kind))
        return fixedLine(kUnsupportedEntryText, "merged-entry-unsupported");
    if (kind == message_kind::kImage && !MediaMessageBody(*body).fileId())
        return fixedLine(kImageUnavailableText, "merged-entry-image-unavailable");

    auto *item = new QWidget;
    item->setObjectName("merged-entry");
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGapSmall);
    auto *sender = new Label(entry->senderName().value_or(kDefaultSender), theme::TextStyle::BodyStrong);
    sender->setObjectName("merged-entry-sender");
    column->addWidget(sender);
    auto *time = new Label(shortTime(entry->createdAtText()), theme::TextStyle::Caption);
    time->setContentsMargins(0, 0, 0, theme::kGapSmall);
    time->setObjectName("merged-entry-time");
    time->setColor(theme::kSecondaryText);
    column->addWidget(time);

    // The index makes the name differ from entry to entry, as in "merged-0" and "merged-1".
    const MessageRecord message = entry->asMessage("merged-" + QString::number(index));
    MessageContentOptions options{.conversationId = m_conversationId, .message = message};
    options.mediaPreview = [this](const QString &previewKind, const MediaMessageBody &media) -> QWidget * {
        const MediaReference reference(previewKind, media);
        // The reference is captured by value because the tap comes long after this function has
        // returned.
        return new MediaMessagePreview(m_state, m_conversationId, reference,
                                       [this, reference] { openMedia(reference); });
    };
    options.onOpenMedia = [this](const QString &mediaKind, const MediaMessageBody &media) {
        openMedia(MediaReference(mediaKind, media));
    };
    auto *content = new MessageContent(std::move(options));
    // A forwarded text can be selected and copied.
    for (MessageText *text : content->findChildren<MessageText *>("message-text"))
        text->selectItself(m_state.platform().clipboard);
    column->addWidget(content);
    return item;
}

void MergedForwardView::openMedia(const MediaReference &reference)
{
    // Tested at the tap as well, so that no viewer is opened on a conversation that is gone.
    if (!m_access.current())
        return;
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new MediaViewer(m_state, m_conversationId, reference));
}

// Returns early in two cases: access is still there, or the notice already stands. The second
// keeps repeated state changes from building the notice again and again. m_entriesShown is set to
// true in the constructor alone, which makes the change to the notice final.
void MergedForwardView::checkAccess()
{
    if (m_access.current() || (!m_entriesShown && body()))
        return;
    m_entriesShown = false;
    auto *gone = new Label(MediaAccess::kUnavailableText, theme::TextStyle::Body);
    gone->setObjectName("merged-forward-unavailable");
    gone->setColor(theme::kSecondaryText);
    gone->setAlignment(Qt::AlignCenter);
    setBody(gone);
}

} // namespace dravik
