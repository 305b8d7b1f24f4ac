// Shows a message's Markdown, shrink-wrapped to its text and wrapped to the width it is given. Its text is selected
// by whoever holds the view, such as the message list across its rows; a click on a link hands the link's target to the
// owner, who decides how to open it. Tab moves through the links and Enter opens the one with the focus ring. The
// layout is kept per width, so a list that asks for heights again pays once. A long text is held in pieces of whole
// blocks, laid out one piece a turn of the event loop: until all have arrived at a width, its start, or its last
// whole layout, stands in, and it asks its container to measure it again when they have.
#pragma once

#include "base/task.h"
#include "ui/markdown/markdown_document.h"
#include "ui/markdown/selectable_text.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace dravik {

class MarkdownView : public QWidget, public SelectableText {
    Q_OBJECT

public:
    using LinkHandler = std::function<void(const QString &target)>;

    // Longer sources, in UTF-16 units, are laid out in pieces across turns of the event loop.
    static constexpr qsizetype kLongestLaidOutAtOnce = 10'000;
    // A piece holds whole top-level blocks, at least this many characters of them but the last.
    static constexpr qsizetype kPieceLength = 1'500;

    explicit MarkdownView(const QString &source = {}, QWidget *parent = nullptr);
    // Lays out in pieces above the given length: for comparing the two ways.
    MarkdownView(const QString &source, qsizetype longestLaidOutAtOnce, QWidget *parent = nullptr);

    // Lays the new source out only when it differs.
    void setSource(const QString &source);
    const QString &source() const { return m_source; }
    void setLinkHandler(LinkHandler handler) { m_onLink = std::move(handler); }
    // The first piece, which for a text laid out at once is the whole.
    const MarkdownDocument &document() const { return *m_pieces.front().document; }
    // False while the pieces are being laid out for a width that the container asked for.
    bool isLaidOut() const { return !m_layingOut; }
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
    struct Piece {
        std::unique_ptr<MarkdownDocument> document;
        // Its first position in the whole.
        int start = 0;
        // The text width it is laid out at, or -1; its height and place there, as in the one document.
        int width = -1;
        qreal height = 0;
        qreal top = 0;
    };

    QString m_source;
    qsizetype m_longestLaidOutAtOnce = kLongestLaidOutAtOnce;
    QList<Link> m_links;
    qsizetype m_focusedLink = -1;
    mutable std::vector<Piece> m_pieces;
    int m_naturalWidth = 0;
    mutable QHash<int, int> m_heights;
    // The height shown while a long text's pieces are laid out: that of its start, then that of its last whole layout.
    mutable std::optional<int> m_standIn;
    mutable std::optional<int> m_wanted;
    mutable bool m_layingOut = false;
    LinkHandler m_onLink;
    QString m_pressedLink;
    std::pair<int, int> m_marked;

    bool inPieces() const { return m_pieces.size() > 1; }
    int textWidth(int width) const { return std::min(width, m_naturalWidth); }
    void layOut(int width) const;
    void layOutPiece(Piece &piece, int width) const;
    int longHeight(int width) const;
    void want(int width) const;
    void layOutShownWidth() const;
    Task<> layOutWanted();
    // The piece that holds the position, and that at a height of those laid out at this width.
    const Piece &pieceOf(int position) const;
    const Piece *pieceAt(int width, qreal y) const;
    QString pieceText(const Piece &piece, QString text) const;
    void collectLinks();
    QList<QRectF> linkRects(const Link &link) const;
};

} // namespace dravik
