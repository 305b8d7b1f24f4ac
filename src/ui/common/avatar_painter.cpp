/*
 * Finds out whose avatar a row needs and paints it with what is known at that moment. A direct
 * conversation goes through its peer lookup to paintPerson(), which takes the face from the book
 * and draws it as a tile; a group goes through its member lookup to a collage. Lookups are kept by
 * conversation id and run as coroutines that end in repaint(), so the next paint picks up their
 * result. Each has a number from one shared counter, by which an answer that has been overtaken is
 * recognised and dropped.
 */
#include "ui/common/avatar_painter.h"

#include "core/state/app_state.h"
#include "core/state/conversation_operations.h"
#include "ui/common/avatar_book.h"

#include <QWidget>

namespace dravik {

AvatarPainter::AvatarPainter(AppState &state, QWidget &view)
    : QObject(&view)
    , m_state(state)
    , m_view(&view)
    , m_book(new AvatarBook(state, this))
{
    // The baseline for followState(), set before the first change is heard.
    m_painted = sources();
    connect(&state, &AppState::changed, this, &AvatarPainter::followState);
    connect(m_book, &AvatarBook::pictureChanged, this, &AvatarPainter::repaint);
}

AvatarPainter::Sources AvatarPainter::sources() const
{
    const auto &user = m_state.user();
    return {.api = m_state.api().get(),
            .userAvatar = user ? user->avatarId() : std::nullopt,
            .members = m_state.membersListRevision(),
            .groups = m_state.groupAvatarRevision()};
}

// Most changes of the state, such as an unread count, leave every avatar as it was: repainting a long list for
// each would cost a frame.
void AvatarPainter::followState()
{
    const Sources now = sources();
    if (now == m_painted)
        return;
    m_painted = now;
    repaint();
}

void AvatarPainter::paintPerson(QPainter &painter, const QRectF &square, const std::optional<MemberRecord> &member,
                                const std::optional<QString> &name, std::optional<qreal> radius)
{
    const auto person = m_book->person(member);
    const QString shown = name.value_or(person.displayName);
    // The member id is the slot, so rows that show the same member share one load. The shown name
    // only matters for the placeholder.
    const AvatarFace face = m_book->face(person.id, person, shown, devicePixels(painter, square.width()));
    m_tiles.paintPerson(painter, square, personRadius(square.width(), radius), face);
}

void AvatarPainter::paintConversation(QPainter &painter, const QRectF &square, const ConversationRecord &conversation)
{
    if (conversation.isGroup())
        paintGroup(painter, square, conversation);
    else
        paintDirect(painter, square, conversation);
}

void AvatarPainter::paintDirect(QPainter &painter, const QRectF &square, const ConversationRecord &conversation)
{
    const QString id = conversation.id();
    auto found = m_peers.find(id);
    // The weak pointer alone can't tell a client that has gone from none at all, as both lock to
    // null. If the entry was made with a client and the state now has none, hadApi is true against
    // false, and the session counts as another.
    const bool sameSession =
        found != m_peers.end() && found->api.lock() == m_state.api() && found->hadApi == (m_state.api() != nullptr);
    // A new lookup is due when the session, the peer id or the members' revision differs;
    // otherwise a repaint reuses the entry, even one still waiting.
    if (!sameSession || found->peerId != conversation.peerId() || found->memberRevision != m_state.memberRevision()) {
        PeerLookup next{.api = m_state.api(),
                        .hadApi = m_state.api() != nullptr,
                        .peerId = conversation.peerId(),
                        .memberRevision = m_state.memberRevision(),
                        .lookup = ++m_lastLookup};
        // The last known peer names the conversation while the new lookup runs, and within the same session
        // keeps its picture, so that a row doesn't flicker with every change of the members.
        if (found != m_peers.end()) {
            next.peer = found->peer;
            next.done = sameSession && found->done;
        }
        const quint64 lookup = next.lookup;
        // The entry is stored before the lookup starts, since the answer is matched against it.
        // The insert invalidates the iterator, hence the new find below.
        m_peers.insert(id, next);
        lookUpPeer(conversation, lookup);
        found = m_peers.find(id);
    }
    const auto title = m_state.conversationOperations().conversationTitle(conversation, found->peer);
    // After a change of session the old peer still helps with the title, but its picture is held
    // back until the new lookup is done.
    paintPerson(painter, square, found->done ? found->peer : std::nullopt, title);
}

void AvatarPainter::paintGroup(QPainter &painter, const QRectF &square, const ConversationRecord &conversation)
{
    const QString id = conversation.id();
    auto found = m_members.find(id);
    if (found == m_members.end() || found->revision != m_state.groupAvatarRevision()) {
        if (found == m_members.end())
            found = m_members.insert(id, {});
        // The revision is noted when the lookup starts, not when it ends, so that paints in
        // between don't start more. The former pictures stay until the answer comes.
        found->revision = m_state.groupAvatarRevision();
        found->lookup = ++m_lastLookup;
        const quint64 lookup = found->lookup;
        lookUpMembers(id, lookup);
        found = m_members.find(id);
    }
    const QList<QRectF> cells = collageCells(square, int(found->pictured.size()));
    QList<AvatarFace> faces;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const auto person = m_book->person(found->pictured[i]);
        // Each face is decoded for its cell, not for the whole square.
        faces.append(m_book->face(person.id, person, person.displayName, devicePixels(painter, cells[i].width())));
    }
    paintGroupAvatar(painter, square, faces);
}

Task<> AvatarPainter::lookUpPeer(ConversationRecord conversation, quint64 lookup)
{
    const QString id = conversation.id();
    std::optional<MemberRecord> peer;
    try {
        peer = co_await m_state.conversationOperations().conversationPeer(conversation);
    } catch (const std::exception &) {
        // The title's first character stays.
    }
    const auto found = m_peers.find(id);
    if (found == m_peers.end() || found->lookup != lookup)
        co_return;
    // Set after a failure too: the peer is then empty, and the lookup isn't repeated at each paint
    // but only when its key changes.
    found->done = true;
    found->peer = peer;
    repaint();
}

Task<> AvatarPainter::lookUpMembers(QString conversationId, quint64 lookup)
{
    QList<MemberRecord> members;
    bool failed = false;
    try {
        members = co_await m_state.conversationOperations().conversationMembers(conversationId);
    } catch (const std::exception &) {
        failed = true;
    }
    const auto found = m_members.find(conversationId);
    if (found == m_members.end() || found->lookup != lookup)
        co_return;
    // A failure leaves no faces, which paintGroupAvatar() shows as the group icon.
    found->pictured = failed ? QList<MemberRecord>() : picturedMembers(members);
    repaint();
}

void AvatarPainter::repaint()
{
    if (m_view)
        m_view->update();
}

} // namespace dravik
