// The stand-in service's conversations: direct and group conversations, their members, their messages numbered by
// seq, each member's read mark, and sending that a repeated client message id cannot double.
#pragma once

#include "support/service/directory.h"
#include "support/service/event_log.h"

#include <QHash>
#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace dravik::standin {

struct MessagePage {
    // In ascending seq.
    QList<QJsonObject> items;
    bool hasMore = false;
};

class Conversations {
public:
    static constexpr qint64 kLargestPage = 100;

    Conversations(Directory &directory, EventLog &events);

    // Seeding: these tell nobody.
    QString addDirect(const QString &memberId, const QString &peerId, QString id = {});
    QString addGroup(const QString &ownerId, const QString &title, const QStringList &memberIds, QString id = {});
    // Keeps what is sent there for its sender only, as a service does that holds a message back.
    void setKeptForSenderOnly(const QString &conversationId, bool kept);
    // For a conversation whose history is seeded: it began before its first message.
    void setCreatedAt(const QString &conversationId, const QString &time);

    // What members do, told to the members concerned. Refusals are DomainRefusals.
    QJsonObject open(const QString &callerId, const QString &kind, const QStringList &memberIds,
                     const std::optional<QString> &title, bool newSession);
    // A repeat of the sender's client message id gives the first reply again and changes nothing.
    QJsonObject post(const QString &conversationId, const QString &senderId, const QString &kind,
                     const QJsonObject &body, QString clientMessageId = {}, const QJsonObject &extra = {});
    // An attachment uploaded again for the forward takes the place of the source's own.
    QJsonObject forward(const QString &targetId, const QString &callerId, const QString &messageId,
                        const QString &clientMessageId, const std::optional<QJsonObject> &sourceBody,
                        const std::optional<QString> &attachmentFileId = std::nullopt);
    QJsonObject rename(const QString &conversationId, const QString &callerId, const QString &title);
    // Pauses or resumes the agents' discussion in the conversation; told to its members.
    QJsonObject setAutomationPaused(const QString &conversationId, const QString &callerId, bool paused);
    void leave(const QString &conversationId, const QString &memberId);
    // A group's owner, or a human administrator of its organization who is in it, adds and removes others. An
    // unknown member, one of another organization or one already in the group is "invalid_member" (400); the owner
    // is never removed.
    void addMember(const QString &conversationId, const QString &callerId, const QString &memberId);
    void removeMember(const QString &conversationId, const QString &callerId, const QString &memberId);
    // The read mark only rises, and never beyond the newest message.
    qint64 markRead(const QString &conversationId, const QString &memberId, qint64 seq);
    void remove(const QString &conversationId);

    bool exists(const QString &conversationId) const;
    bool isMember(const QString &conversationId, const QString &memberId) const;
    // Refused with 404 for an unknown conversation and 403 for one the member is not in.
    void requireMember(const QString &conversationId, const QString &memberId) const;
    // As the member sees it: the peer is the other party, the read mark the member's own.
    QJsonObject record(const QString &conversationId, const QString &viewerId) const;
    QList<QJsonObject> listFor(const QString &memberId) const;
    QStringList memberIds(const QString &conversationId) const;
    // Whether a message that the member sees names the file, as its own attachment or as an entry of a merged
    // forward.
    bool showsFile(const QString &memberId, const QString &fileId) const;
    // Everything the service holds, in seq order.
    QList<QJsonObject> messages(const QString &conversationId) const;
    MessagePage page(const QString &conversationId, const QString &viewerId, std::optional<qint64> afterSeq,
                     std::optional<qint64> beforeSeq, bool backwards, qint64 limit) const;
    // 0 when the member has reported none.
    qint64 readSeq(const QString &conversationId, const QString &memberId) const;
    // The receipts of a message: those seeded for it, else one per other member, received once read.
    QList<QJsonObject> receipts(const QString &conversationId, const QString &messageId) const;
    void setReceipts(const QString &messageId, QList<QJsonObject> receipts) { m_receipts[messageId] = receipts; }

private:
    struct Message {
        QJsonObject record;
        // Set when only this member may see it.
        QString onlyFor;
    };

    struct Conversation {
        QString organizationId;
        QString kind;
        QString ownerId;
        std::optional<QString> title;
        bool session = false;
        bool keptForSenderOnly = false;
        bool automationPaused = false;
        QString createdAt;
        QStringList memberIds;
        QList<Message> messages;
        QHash<QString, qint64> readSeqs;
    };

    QString add(Conversation conversation, QString id);
    const Conversation &find(const QString &conversationId) const;
    QList<QJsonObject> visibleMessages(const Conversation &conversation, const QString &viewerId) const;
    qint64 newestSeq(const Conversation &conversation, const QString &viewerId) const;
    void tellMembers(const QString &conversationId);
    void requireGroupManager(const QString &conversationId, const QString &callerId) const;

    Directory &m_directory;
    EventLog &m_events;
    QHash<QString, Conversation> m_conversations;
    QStringList m_order;
    // By sender and client message id.
    QHash<QString, QJsonObject> m_sent;
    QHash<QString, QList<QJsonObject>> m_receipts;
    qint64 m_lastId = 0;
};

} // namespace dravik::standin
