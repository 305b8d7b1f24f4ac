/*
 * Shows the members that match a mention and reports the one picked, by a click on its row or
 * through chooseHighlighted(), with the same chosen() signal. setMatches() builds the rows anew
 * when the ids, their order or the owner differ, and otherwise just refreshes the highlight. The
 * rows lie in m_rowLayout in the order of m_matches, so m_highlighted is an index into both.
 */
#include "ui/chat/mention_picker.h"

#include "core/chat/mention_query.h"
#include "ui/common/person_avatar.h"
#include "ui/kit/label.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/theme.h"

#include <QAbstractButton>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kPickerMostHeight = 220;
constexpr int kAvatarSize = 32;
constexpr int kRowHeight = 48;

class MentionRow : public QAbstractButton {
public:
    MentionRow(AppState &state, const MemberRecord &member, const QString &ownerId, QWidget *parent)
        : QAbstractButton(parent)
    {
        const QString name = member.displayName().isEmpty() ? QStringLiteral("成员") : member.displayName();
        const QString role = mentionRole(member, ownerId);
        setObjectName("mention-option-" + member.id());
        setAccessibleName(name + "，" + role);
        setCursor(Qt::PointingHandCursor);
        // A click on a row leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(kRowHeight);
        // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse() test
        // in paintEvent() relies on.
        setAttribute(Qt::WA_Hover);

        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(theme::kGapMedium, 0, theme::kGapMedium, 0);
        row->setSpacing(theme::kGapMedium);
        auto *avatar = new PersonAvatar(state, member, {.size = kAvatarSize}, this);
        // Avatar and labels let the mouse through, so that a press on them reaches the row and
        // counts as its click.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(avatar);
        auto *text = new QVBoxLayout;
        text->setSpacing(0);
        text->addStretch(1);
        auto *nameLabel = new Label(name, theme::TextStyle::Body, this);
        auto *roleLabel = new Label(role, theme::TextStyle::Caption, this);
        roleLabel->setColor(theme::kSecondaryText);
        for (Label *label : {nameLabel, roleLabel}) {
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            text->addWidget(label);
        }
        text->addStretch(1);
        row->addLayout(text, 1);
    }

    void setHighlighted(bool highlighted)
    {
        m_highlighted = highlighted;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (m_highlighted)
            painter.fillRect(rect(), theme::kPrimarySoft);
        // Painted over the highlight, so a row can show both; pressed wins over hovered.
        if (isDown() || underMouse())
            painter.fillRect(rect(), isDown() ? theme::kPressed : theme::kHover);
    }

private:
    bool m_highlighted = false;
};

QStringList idsOf(const QList<MemberRecord> &members)
{
    QStringList ids;
    for (const MemberRecord &member : members)
        ids.append(member.id());
    return ids;
}

} // namespace

MentionPicker::MentionPicker(AppState &state, QWidget *parent)
    : QFrame(parent)
    , m_state(state)
    , m_rows(new QWidget)
    , m_scroll(new ScrollPane(m_rows, this))
    , m_rowLayout(new QVBoxLayout(m_rows))
{
    setObjectName("mention-picker");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, theme::kGapSmall, 0, theme::kGapSmall);
    column->addWidget(m_scroll);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(0);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area fills its content by default; the rows lie on the picker's white.
    m_rows->setAutoFillBackground(false);
    setMatches({}, {});
}

void MentionPicker::setMatches(const QList<MemberRecord> &matches, const QString &ownerId)
{
    const QStringList ids = idsOf(matches);
    // The count lets the constructor's first call through: its empty ids equal the empty
    // m_shownIds, but no row exists yet, and the label for no matches must still be built.
    const bool same = ids == m_shownIds && ownerId == m_ownerId && m_rowLayout->count() > 0;
    m_matches = matches;
    m_ownerId = ownerId;
    // Five matches allow 0 to 4. For none, the inner maximum turns -1 into 0, as clamp needs an
    // upper bound not below the lower.
    m_highlighted = std::clamp(m_highlighted, 0, std::max(0, static_cast<int>(matches.size()) - 1));
    if (same) {
        showHighlight();
        return;
    }
    m_shownIds = ids;
    // A different list starts again at its first row.
    m_highlighted = 0;
    // A layout item does not own its widget, so each of the two is deleted.
    while (QLayoutItem *item = m_rowLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (matches.isEmpty()) {
        auto *none = new Label("没有匹配的成员", theme::TextStyle::Body, m_rows);
        none->setColor(theme::kSecondaryText);
        none->setContentsMargins(theme::kGapMedium, theme::kGap, theme::kGapMedium, theme::kGap);
        m_rowLayout->addWidget(none);
    }
    for (const MemberRecord &member : matches) {
        auto *row = new MentionRow(m_state, member, ownerId, m_rows);
        // The member is captured by value, since the loop's reference does not outlive this call.
        connect(row, &QAbstractButton::clicked, this, [this, member] { emit chosen(member); });
        m_rowLayout->addWidget(row);
    }
    // Three rows need 144 pixels and get them; five would need 240, more than the limit of 220
    // less the two gaps, so the rest scrolls. The label for no matches gets its own height.
    const int content =
        matches.isEmpty() ? m_rowLayout->itemAt(0)->sizeHint().height() : static_cast<int>(matches.size()) * kRowHeight;
    m_scroll->setFixedHeight(std::min(content, kPickerMostHeight - 2 * theme::kGapSmall));
    showHighlight();
}

void MentionPicker::moveHighlight(int step)
{
    if (m_matches.isEmpty())
        return;
    const int count = static_cast<int>(m_matches.size());
    // The remainder of a negative number is negative in C++, hence the second step: of 5 rows,
    // going up from 0 gives -1, then 4, the last row. Going down from 4 gives 0.
    m_highlighted = ((m_highlighted + step) % count + count) % count;
    showHighlight();
}

void MentionPicker::chooseHighlighted()
{
    // Without matches the index is 0 and the size is 0, so nothing is emitted.
    if (m_highlighted < m_matches.size())
        emit chosen(m_matches[m_highlighted]);
}

void MentionPicker::showHighlight()
{
    for (int index = 0; index < m_rowLayout->count(); ++index) {
        // The label for no matches is no MentionRow and is passed over.
        auto *row = dynamic_cast<MentionRow *>(m_rowLayout->itemAt(index)->widget());
        if (!row)
            continue;
        row->setHighlighted(index == m_highlighted);
        if (index == m_highlighted)
            m_scroll->ensureWidgetVisible(row, 0, 0);
    }
}

void MentionPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme::kSurface);
    painter.fillRect(QRect(0, 0, width(), 1), theme::kDivider);
}

} // namespace dravik
