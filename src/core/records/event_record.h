// One entry of the service's event log. Its data is a record whose kind follows from the event's type.
#pragma once

#include "core/records/call_record.h"
#include "core/records/conversation_record.h"
#include "core/records/member_record.h"
#include "core/records/message_record.h"

namespace dravik {

class EventRecord : public Record {
public:
    using Record::Record;

    // The position in the log; increasing.
    qint64 id() const;
    QString type() const;
    std::optional<QString> conversationId() const;
    QJsonObject data() const;

    // The three types whose data is a whole message.
    bool carriesMessage() const;
    bool isMemberEvent() const;
    // For a deletion: the id of what was deleted.
    QString dataId() const;
    MessageRecord message() const;
    MemberRecord member() const;
    CallRecord call() const;
    // The data of a conversation change, with the event's conversation id when the data names none.
    ConversationRecord conversation() const;
};

// One page of the event log and the cursor after it.
class EventPageRecord : public Record {
public:
    using Record::Record;

    QList<EventRecord> items() const;
    // The cursor that was sent when the page names none.
    qint64 nextCursor(qint64 sentCursor) const;
};

} // namespace dravik
