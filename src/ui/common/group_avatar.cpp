/*
 * Draws a group's collage from a member list that is fetched asynchronously and from pictures held
 * in an AvatarBook. takeMembers starts a lookup, lookUp stores the members to picture in
 * m_pictured, and faces pairs them with the collage cells whenever the widget paints or counts its
 * pictures. State changes and arriving pictures lead to a repaint, so painting reads what is there
 * by then and waits for nothing.
 */
#include "ui/common/group_avatar.h"

#include "core/state/app_state.h"
#include "core/state/conversation_operations.h"
#include "ui/common/avatar_book.h"
#include "ui/common/image_accessibility.h"

#include <QPainter>

#include <cmath>

namespace dravik {

GroupAvatar::GroupAvatar(AppState &state, ConversationRecord conversation, int size, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_book(new AvatarBook(state, this))
    , m_conversation(std::move(conversation))
    , m_size(size)
{
    setObjectName("group-avatar");
    setFixedSize(m_size, m_size);
    describeAsImage(*this);
    connect(&state, &AppState::changed, this, &GroupAvatar::onStateChanged);
    // QWidget::update has several overloads; qOverload<>() picks the one without arguments, which
    // repaints the whole widget.
    connect(m_book, &AvatarBook::pictureChanged, this, qOverload<>(&QWidget::update));
    takeMembers();
}

void GroupAvatar::setConversation(ConversationRecord conversation)
{
    const bool same = conversation.id() == m_conversation.id();
    m_conversation = std::move(conversation);
    // For the same id the collage stays and just the accessible name below is renewed, as the
    // title may have changed.
    if (!same)
        takeMembers();
    setAccessibleName(QStringLiteral("群头像：") + m_state.conversationOperations().conversationTitle(m_conversation));
}

int GroupAvatar::picturesShown() const
{
    int shown = 0;
    // No painter exists here, so the widget's own pixel ratio stands in for the device scale that
    // paintEvent uses.
    for (const auto &face : faces(devicePixelRatioF()))
        shown += face.picture.isNull() ? 0 : 1;
    return shown;
}

void GroupAvatar::onStateChanged()
{
    if (m_state.groupAvatarRevision() != m_revision)
        takeMembers();
    // Members' pictures follow the state as a person's avatar does.
    for (const auto &member : m_pictured)
        m_book->reload(member.id(), m_book->person(member));
    update();
}

void GroupAvatar::takeMembers()
{
    // Noted before the lookup starts, so a revision that rises during the wait differs from it at
    // the next state change and the list is taken again.
    m_revision = m_state.groupAvatarRevision();
    setAccessibleName(QStringLiteral("群头像：") + m_state.conversationOperations().conversationTitle(m_conversation));
    lookUp(m_conversation.id(), ++m_lookup);
}

Task<> GroupAvatar::lookUp(QString conversationId, quint64 lookup)
{
    QList<MemberRecord> members;
    bool failed = false;
    try {
        members = co_await m_state.conversationOperations().conversationMembers(conversationId);
    } catch (const std::exception &) {
        failed = true;
    }
    // A later takeMembers has taken over; its answer counts, whichever of the two arrives first.
    if (lookup != m_lookup)
        co_return;
    // A failed lookup shows the group icon; the previous list stays only while a new one runs.
    m_pictured = failed ? QList<MemberRecord>() : picturedMembers(members);
    update();
}

QList<AvatarFace> GroupAvatar::faces(qreal ratio) const
{
    const QList<QRectF> cells = collageCells(QRectF(0, 0, m_size, m_size), int(m_pictured.size()));
    QList<AvatarFace> faces;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // Cells and members share the index, so there must never be more cells than pictured
        // members.
        const auto &member = m_pictured[i];
        const auto person = m_book->person(member);
        // Rounded up so that the picture is not smaller than its cell: 15 units at a ratio of 1.5
        // are 22.5 and ask for 23 pixels.
        const int pixels = int(std::ceil(ratio * cells[i].width()));
        faces.append(m_book->face(member.id(), person, person.displayName, pixels));
    }
    return faces;
}

void GroupAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintGroupAvatar(painter, QRectF(0, 0, m_size, m_size), faces(deviceScale(painter)));
}

} // namespace dravik
