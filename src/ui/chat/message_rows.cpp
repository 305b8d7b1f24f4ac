/*
 * Turns the window's stored messages and outbox rows into the values that the list's rows are
 * drawn from. Each value is a snapshot: ticks, voice state and names are read as it is built, so a
 * later change shows only once the row's data is built again. Taps travel the other way, through
 * closures that hand them on to the message actions or to the handlers in the sources.
 */
#include "ui/chat/message_rows.h"

#include "core/chat/content_plan.h"
#include "core/chat/message_forwarding.h"
#include "core/state/app_state.h"
#include "core/state/outbox.h"
#include "core/voice/voice_playback_controller.h"
#include "ui/chat/merge_selection.h"
#include "ui/chat/message_actions.h"
#include "ui/chat/message_window.h"

#include <QDateTime>

namespace dravik {

// The sources hold references, so the state, window, selection, actions and voice controller must
// outlive this object.
MessageRows::MessageRows(Sources sources)
    : m_sources(std::move(sources))
{
}

QList<MessageRowData> MessageRows::build(qsizetype fromMessage) const
{
    QList<MessageRowData> rows;
    const auto &messages = m_sources.window.messages();
    // The start must not be negative. With 5 messages and 2 outbox rows, build(3) gives 4 rows,
    // and build(5) or beyond just the 2 outbox rows.
    for (qsizetype index = fromMessage; index < messages.size(); ++index)
        rows.append(stored(messages[index]));
    for (const OutboxRow &row : m_sources.window.outboxRows())
        rows.append(pending(row));
    return rows;
}

int MessageRows::trailingRoom() const
{
    // Outbox rows don't count here: a chat that holds nothing else gets the narrower room.
    return m_sources.window.messages().isEmpty() ? kRoomAlone : kRoomBesideNavigator;
}

MemberRecord MessageRows::sender(const MessageRecord &message) const
{
    if (auto member = m_sources.state.member(message.senderId()))
        return *member;
    // The window drops deleted members from this list, so their messages fall through to the
    // sender as the message names them.
    for (const MemberRecord &member : m_sources.window.members()) {
        if (member.id() == message.senderId())
            return member;
    }
    return message.senderAsMember();
}

MessageRowData MessageRows::stored(const MessageRecord &message) const
{
    const MemberRecord from = sender(message);
    const bool mine = message.senderId() == m_sources.state.userId();
    const QString name = from.displayName().isEmpty() ? message.senderName().value_or(QString()) : from.displayName();
    // The closures below capture the actions object, not this one, so they still work after this
    // object is gone.
    MessageActions &actions = m_sources.actions;
    const MergeSelection &selection = m_sources.selection;
    // Stays empty unless the message is a card, its body holds a merged forward and a handler was
    // given.
    std::function<void()> openForwarded;
    const auto forwarded = CardMessageBody(message.body().json()).mergedForward();
    if (message.kind() == message_kind::kCard && forwarded && m_sources.openMergedForward)
        openForwarded = [open = m_sources.openMergedForward, record = *forwarded] { open(record); };
    return {
        .message = message,
        .senderName = name,
        .avatar = mine ? m_sources.state.user() : from,
        .mine = mine,
        .selecting = selection.selecting(),
        .selected = selection.contains(message.id()),
        .selectable = canMergeForward(message),
        .selectionHeld = selection.sending(),
        .mediaPreview = m_sources.mediaPreview,
        .onOpenAttachment = [&actions](const MediaMessageBody &file) { actions.openAttachment(file); },
        .onSaveAs = [&actions, message] { actions.saveMessageAttachment(message); },
        .onCardAction = [&actions, message](const CardMessageBody &,
                                            const CardActionRecord &action) { actions.cardAction(message, action); },
        .onOpenMergedForward = std::move(openForwarded),
        .onOpenLink = [&actions](const QString &target) { actions.showLink(target); },
        .voiceLoading = m_sources.voice.loadingId() == message.id(),
        .voicePlaying = m_sources.voice.playingId() == message.id(),
        .onVoiceTap = [toggle = m_sources.toggleVoice, message] { toggle(message); }};
}

MessageRowData MessageRows::pending(const OutboxRow &row) const
{
    MessageActions &actions = m_sources.actions;
    // The time is taken anew at each build, and the selection fields keep their defaults, so an
    // outbox row is never tickable.
    return {.message = MessageRecord::queued(row.payload, row.id, row.conversationId, m_sources.state.user(),
                                             QDateTime::currentDateTimeUtc()),
            .senderName = {},
            .avatar = m_sources.state.user(),
            .mine = true,
            .pending = true,
            .pendingStatus = row.error,
            .onOpenLink = [&actions](const QString &target) { actions.showLink(target); }};
}

} // namespace dravik
