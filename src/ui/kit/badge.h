// The count of unread things: 1 to 99 as the number, "99+" from 100 on, nothing at 0. A red pill, as a widget of its
// own in a row, or painted onto the corner of an icon.
#pragma once

#include <QWidget>

namespace dravik {

inline constexpr int kBadgeLimit = 99;

// The empty text for a count of 0 or less.
QString badgeText(int count);

QSizeF badgeSize(int count);
// Centred on `centre`.
void paintBadge(QPainter &painter, QPointF centre, int count);

class Badge : public QWidget {
    Q_OBJECT

public:
    explicit Badge(int count = 0, QWidget *parent = nullptr);

    int count() const { return m_count; }
    QString text() const { return badgeText(m_count); }
    // At 0 the badge keeps its height but shows nothing, so rows stay aligned.
    void setCount(int count);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count = 0;
};

} // namespace dravik
