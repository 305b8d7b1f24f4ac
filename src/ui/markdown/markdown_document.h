// A message's Markdown source laid out as a rich text document: paragraphs, headings, emphasis, links, inline code
// and code blocks, lists, quotes, tables and rules, in the theme's fonts. Raw HTML stays literal text, and an
// image is shown as its alt text: the document never loads a resource, local or remote.
#pragma once

#include <QTextDocument>

#include <memory>
#include <vector>

namespace dravik {

class MarkdownDocument : public QTextDocument {
    Q_OBJECT

public:
    // An image without alt text reads so.
    static inline const QString kImageText = "[图片]";

    explicit MarkdownDocument(const QString &source, QObject *parent = nullptr);

    // The source in consecutive documents of whole top-level blocks, each of at least `pieceLength` characters but
    // the last, which stacked their gaps apart look as the one
    // document.
    static std::vector<std::unique_ptr<MarkdownDocument>> pieces(const QString &source, qsizetype pieceLength);

    // Of a piece, the gap between it and the piece above.
    qreal gapAbove() const { return m_gapAbove; }

    // How often something asked the document for a resource; it never gives one.
    int resourceRequests() const { return m_resourceRequests; }

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    MarkdownDocument();

    int m_resourceRequests = 0;
    qreal m_gapAbove = 0;
};

} // namespace dravik
