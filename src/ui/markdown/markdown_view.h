// Shows a message's Markdown, shrink-wrapped to its text and wrapped to the width it is given. Its text is selected
// by whoever holds the view, such as the message list across its rows; a click on a link hands the link's target to the
// owner, who decides how to open it. Tab moves through the links and Enter opens the one with the focus ring. The
// layout is kept per width, so a list that asks for heights again pays once.
#pragma once

#include "ui/markdown/markdown_document.h"
#include "ui/markdown/selectable_text.h"

#include <QHash>
#include <QWidget>

#include <functional>

namespace dravik {

class MarkdownView : public QWidget, public SelectableText {
    Q_OBJECT

public:
    using LinkHandler = std::function<void(const QString &target)>;

    explicit MarkdownView(const QString &source = {}, QWidget *parent = nullptr);

    // Lays the new source out only when it differs.
    void setSource(const QString &source);
    const QString &source() const { return m_source; }
    void setLinkHandler(LinkHandler handler) { m_onLink = std::move(handler); }
    const MarkdownDocument &document() const { return *m_document; }
    QString plainText() const;
    // The target of the link at this point, or nothing.
    QString linkAt(const QPoint &point) const;
    // The link that has the keyboard focus, or nothing.
    QString focusedLink() const;

    QWidget &textWidget() override { return *this; }
    int positionAt(QPoint point) const override;
    int endPosition() const override;
    QString textBetween(int from, int to) const override;
    void setMarked(int from, int to) override;
    std::pair<int, int> marked() const override { return m_marked; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Link {
        int start = 0;
        int end = 0;
        QString target;
    };

    QString m_source;
    QList<Link> m_links;
    qsizetype m_focusedLink = -1;
    std::unique_ptr<MarkdownDocument> m_document;
    int m_naturalWidth = 0;
    mutable QHash<int, int> m_heights;
    LinkHandler m_onLink;
    QString m_pressedLink;
    std::pair<int, int> m_marked;

    void layOut(int width) const;
    void collectLinks();
    QList<QRectF> linkRects(const Link &link) const;
};

} // namespace dravik
