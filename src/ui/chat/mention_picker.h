// The list of members that a mention being typed may name, above the composer's text field. One row is highlighted,
// so that the keyboard can move through the list and choose.
#pragma once

#include "core/records/member_record.h"

#include <QFrame>
#include <QList>

class QVBoxLayout;

namespace dravik {

class AppState;
class ScrollPane;

class MentionPicker : public QFrame {
    Q_OBJECT

public:
    explicit MentionPicker(AppState &state, QWidget *parent = nullptr);

    // Rows are made again only when the members listed change.
    void setMatches(const QList<MemberRecord> &matches, const QString &ownerId);
    const QList<MemberRecord> &matches() const { return m_matches; }

    int highlighted() const { return m_highlighted; }
    void moveHighlight(int step);
    // The highlighted member, chosen from the keyboard.
    void chooseHighlighted();

signals:
    void chosen(const MemberRecord &member);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showHighlight();

    AppState &m_state;
    QWidget *m_rows;
    ScrollPane *m_scroll;
    QVBoxLayout *m_rowLayout;
    QList<MemberRecord> m_matches;
    QString m_ownerId;
    QStringList m_shownIds;
    int m_highlighted = 0;
};

} // namespace dravik
