// A group conversation's avatar: a collage of up to nine members' pictures, or a group icon while none of its
// members has one. It takes the member list again whenever the state's member lists went stale.
#pragma once

#include "base/task.h"
#include "core/records/conversation_record.h"
#include "core/records/member_record.h"
#include "ui/common/avatar_look.h"

#include <QWidget>

namespace dravik {

class AppState;
class AvatarBook;

class GroupAvatar : public QWidget {
    Q_OBJECT

public:
    GroupAvatar(AppState &state, ConversationRecord conversation, int size, QWidget *parent = nullptr);

    // Takes the member list again only for another conversation.
    void setConversation(ConversationRecord conversation);
    // The members whose pictures make the collage, in list order.
    const QList<MemberRecord> &pictured() const { return m_pictured; }
    // The collage's cells that show a picture by now.
    int picturesShown() const;

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onStateChanged();
    void takeMembers();
    Task<> lookUp(QString conversationId, quint64 lookup);
    QList<AvatarFace> faces(qreal ratio) const;

    AppState &m_state;
    AvatarBook *m_book;
    ConversationRecord m_conversation;
    int m_size;
    quint64 m_revision = 0;
    quint64 m_lookup = 0;
    QList<MemberRecord> m_pictured;
};

} // namespace dravik
