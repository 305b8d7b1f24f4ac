// A direct conversation's avatar: the other party's, at 48 pixels. Until the other party is known it shows the
// first character of the conversation's title.
#pragma once

#include "base/task.h"
#include "core/records/conversation_record.h"
#include "core/records/member_record.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace dravik {

class Api;
class AppState;
class PersonAvatar;

class ConversationAvatar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSize = 48;

    ConversationAvatar(AppState &state, ConversationRecord conversation, QWidget *parent = nullptr);

    // Looks the other party up again unless the conversation, its peer and the service client are unchanged.
    void setConversation(ConversationRecord conversation);
    PersonAvatar &avatar() const { return *m_avatar; }

    QSize sizeHint() const override { return {kSize, kSize}; }

private:
    void startLookup();
    Task<> lookUp(ConversationRecord conversation, quint64 lookup);

    AppState &m_state;
    ConversationRecord m_conversation;
    PersonAvatar *m_avatar;
    // Compared by identity only; never used to call the service. A client that has gone since is another one.
    std::weak_ptr<Api> m_api;
    bool m_hadApi = false;
    quint64 m_lookup = 0;
    std::optional<MemberRecord> m_peer;
};

} // namespace dravik
