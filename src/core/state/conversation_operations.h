// What the screens do with single conversations: load their messages and the pages before them, name them and find
// the other party of a direct one, list their members, hide one on this device and show it again, leave or rename
// one, open a further session with a colleague, forward a message or several as one, list conversations by recent
// activity, register the open chat, and keep unsent drafts. Every operation drops its result when the session it
// started in has gone.
//
// AppState calls forget() when a conversation is removed, forgetMemberList() and forgetAllMemberLists() when member
// lists go stale, restorePeers() on activation and peers() to save them, and reset() when the session is released.
#pragma once

#include "base/async.h"
#include "core/records/conversation_record.h"
#include "core/records/member_record.h"
#include "core/records/message_record.h"
#include "core/state/merged_forwards.h"

#include <QHash>
#include <QPointer>

#include <optional>

namespace dravik {

class AppState;

class ConversationOperations : public QObject {
public:
    explicit ConversationOperations(AppState &state);

    // Message pages. fetchNewest() stores the newest page; moreMessages() stores and gives the page before
    // beforeSeq.
    Task<> fetchNewest(QString conversationId);
    Task<QList<MessageRecord>> moreMessages(QString conversationId, qint64 beforeSeq);
    bool hasEarlier(const QString &conversationId) const { return m_earlierAvailable.value(conversationId, false); }

    // Names and members.
    QString conversationTitle(const ConversationRecord &conversation,
                              const std::optional<MemberRecord> &peer = std::nullopt) const;
    Task<std::optional<MemberRecord>> conversationPeer(ConversationRecord conversation);
    Task<QList<MemberRecord>> conversationMembers(QString conversationId);

    // Hiding, leaving, renaming.
    Task<> hideConversation(QString conversationId);
    Task<> unhideConversation(QString conversationId);
    QStringList hiddenConversationIds() const;
    QString hiddenConversationTitle(const QString &conversationId) const;
    Task<> leaveConversation(QString conversationId);
    Task<> renameConversation(QString conversationId, QString title);

    // A further direct conversation with the same colleague, to keep separate matters apart.
    Task<ConversationRecord> startSession(QString peerId, QString title);
    // Forwards one message, whose body the service copies.
    Task<QJsonObject> forwardMessage(QString targetConversationId, QString messageId);
    // Forwards up to 50 text, Markdown or image messages of one conversation as one combined record.
    Task<QJsonObject> forwardMerged(QString sourceConversationId, QString targetConversationId,
                                    QList<MessageRecord> messages);
    MergedForwards &mergedForwards() { return m_mergedForwards; }

    // The conversations that are not hidden, newest activity first.
    QList<ConversationRecord> recentConversations() const;

    // The chat screen that is open; the screen is only an owner token.
    void setActiveConversation(const QString &conversationId, const QObject *chat);
    void clearActiveConversation(const QObject *chat);
    const QString &activeConversationId() const { return m_activeConversationId; }

    // A draft remembers whether it was typed as a secret, so that it never comes back as plain text.
    QString draft(const QString &conversationId) const { return m_drafts.value(conversationId).text; }
    bool draftIsSecret(const QString &conversationId) const { return m_drafts.value(conversationId).secret; }
    void setDraft(const QString &conversationId, const QString &text, bool secret = false);
    void clearDraft(const QString &conversationId) { m_drafts.remove(conversationId); }

    // Hooks of AppState.
    void forget(const QString &conversationId);
    void forgetMemberList(const QString &conversationId);
    void forgetAllMemberLists();
    void restorePeers(const QHash<QString, QString> &peers);
    const QHash<QString, QString> &peers() const { return m_peers; }
    void reset();

private:
    Task<std::optional<MemberRecord>> lookUpPeer(QString conversationId);
    Task<QList<MemberRecord>> fetchMembers(QString conversationId);
    Task<> clearAfterRefusal(QString conversationId, std::exception_ptr failure);
    std::optional<ConversationRecord> listed(const QString &conversationId) const;
    QDateTime activity(const ConversationRecord &conversation) const;

    AppState &m_state;
    QHash<QString, bool> m_earlierAvailable;
    QHash<QString, QString> m_peers;
    InFlightMap<QString, std::optional<MemberRecord>> m_peerLookups;
    QHash<QString, QList<MemberRecord>> m_memberLists;
    InFlightMap<QString, QList<MemberRecord>> m_memberListLoads;
    struct Draft {
        QString text;
        bool secret = false;
    };
    QHash<QString, Draft> m_drafts;
    QString m_activeConversationId;
    QPointer<const QObject> m_activeChat;
    MergedForwards m_mergedForwards;
};

} // namespace dravik
