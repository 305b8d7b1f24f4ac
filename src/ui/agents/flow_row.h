// A row of controls that wraps onto further lines when they do not fit side by side, as the buttons of a record's
// card do in a narrow window.
#pragma once

#include <QLayout>
#include <QList>

namespace dravik {

class FlowRow : public QLayout {
public:
    explicit FlowRow(QWidget *parent = nullptr, int spacing = 8);
    ~FlowRow() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // The height the items need within the rectangle's width; places them when `place` is set.
    int arrange(const QRect &rect, bool place) const;

    QList<QLayoutItem *> m_items;
    int m_gap;
};

} // namespace dravik
