// A row of a list: an avatar or icon slot, a title over a subtitle, and a trailing part (a time over a badge, or any
// widget such as a menu button). It can be chosen by click, Enter or Space, marked selected, long-pressed, and
// asks for a menu on a right click.
#pragma once

#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace dravik {

class Badge;
class Label;
class LongPress;

class Tile : public QWidget {
    Q_OBJECT

public:
    // Between the row's edges and its content; text set beside tiles is indented by as much to line up.
    static constexpr int kHorizontalPadding = 16;

    explicit Tile(const QString &title = {}, const QString &subtitle = {}, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setSubtitle(const QString &subtitle);
    QString subtitle() const;
    // The leading slot, such as an avatar; the tile takes it over.
    void setLeading(QWidget *leading);
    QWidget *leading() const { return m_leading; }
    // The trailing time (or other short text) over the badge; a count of 0 keeps the badge's room empty.
    void setMeta(const QString &text);
    QString meta() const;
    void setBadge(int count);
    Badge *badge() const { return m_badge; }
    // Any further widget at the right end.
    void addTrailing(QWidget *widget);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setDense(bool dense);

    QSize sizeHint() const override;

signals:
    void clicked();
    void longPressed();
    void menuRequested(QPoint globalPosition);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QHBoxLayout *m_row;
    QWidget *m_leading = nullptr;
    Label *m_title;
    Label *m_subtitle;
    QVBoxLayout *m_trailing;
    Label *m_meta = nullptr;
    Badge *m_badge = nullptr;
    LongPress *m_longPress;
    bool m_selected = false;
    bool m_pressed = false;
    QPoint m_pressedAt;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
    bool m_dense = false;

    void ensureMeta();
};

} // namespace dravik
