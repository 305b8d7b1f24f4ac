// The drop target over the chat screen. While files are dragged over an enabled target, a panel covers the screen
// and says where they will go; a drop hands the dropped items' local paths, in order, to the chat. The panel lets
// every pointer event through.
#pragma once

#include <QWidget>

#include <functional>

namespace dravik {

class Label;

class ChatFileDrop : public QWidget {
    Q_OBJECT

public:
    // An item that is not a local file comes as an empty path.
    using OnDrop = std::function<void(const QStringList &paths)>;

    ChatFileDrop(QWidget *child, OnDrop onDrop, QWidget *parent = nullptr);

    // Asked at every drag: whether drops are taken at all.
    void setEnabledCheck(std::function<bool()> enabled) { m_enabled = std::move(enabled); }
    void setTargetTitle(const QString &title);
    bool hovering() const { return m_hovering; }
    // Takes drags only while enabled and on top of its navigator.
    bool active() const;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setHover(bool hovering);

    OnDrop m_onDrop;
    std::function<bool()> m_enabled;
    QWidget *m_overlay;
    Label *m_target;
    bool m_hovering = false;
};

} // namespace dravik
