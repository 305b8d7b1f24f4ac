// Paints avatars into the rows of long lists, where a widget per row would cost too much: members, direct
// conversations by their other party, and groups by their collage. Lookups start for the rows that are painted;
// whatever arrives later, and every change of the state that may change an avatar, repaints the view.
#pragma once

#include "base/task.h"
#include "core/records/conversation_record.h"
#include "core/records/member_record.h"
#include "ui/common/avatar_tiles.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QPainter;
class QRectF;
class QWidget;

namespace dravik {

class Api;
class AppState;
class AvatarBook;

class AvatarPainter : public QObject {
    Q_OBJECT

public:
    // The view is the widget that is painted, such as a list's viewport.
    AvatarPainter(AppState &state, QWidget &view);

    void paintPerson(QPainter &painter, const QRectF &square, const std::optional<MemberRecord> &member,
                     const std::optional<QString> &name = std::nullopt, std::optional<qreal> radius = std::nullopt);
    // A direct conversation as its other party, a group as its collage.
    void paintConversation(QPainter &painter, const QRectF &square, const ConversationRecord &conversation);

private:
    struct PeerLookup {
        // Compared by identity only. A client that has gone since is another one.
        std::weak_ptr<Api> api;
        bool hadApi = false;
        std::optional<QString> peerId;
        // A row painted before the members were loaded finds its peer once they are.
        quint64 memberRevision = 0;
        quint64 lookup = 0;
        bool done = false;
        std::optional<MemberRecord> peer;
    };

    struct MemberLookup {
        quint64 revision = 0;
        quint64 lookup = 0;
        QList<MemberRecord> pictured;
    };

    // What of the state the avatars are painted from; the view is repainted only when it differs.
    struct Sources {
        const Api *api = nullptr;
        std::optional<QString> userAvatar;
        quint64 members = 0;
        quint64 groups = 0;

        friend bool operator==(const Sources &, const Sources &) = default;
    };

    Sources sources() const;
    void followState();
    void paintDirect(QPainter &painter, const QRectF &square, const ConversationRecord &conversation);
    void paintGroup(QPainter &painter, const QRectF &square, const ConversationRecord &conversation);
    Task<> lookUpPeer(ConversationRecord conversation, quint64 lookup);
    Task<> lookUpMembers(QString conversationId, quint64 lookup);
    void repaint();

    AppState &m_state;
    QPointer<QWidget> m_view;
    AvatarBook *m_book;
    QHash<QString, PeerLookup> m_peers;
    QHash<QString, MemberLookup> m_members;
    quint64 m_lastLookup = 0;
    Sources m_painted;
    AvatarTiles m_tiles;
};

} // namespace dravik
