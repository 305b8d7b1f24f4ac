/*
 * Gives each document its font, margin and undo settings before the Markdown builder fills it,
 * whether as a single document or as one of several pieces.
 */
#include "ui/markdown/markdown_document.h"

#include "ui/kit/theme.h"
#include "ui/markdown/markdown_builder.h"

namespace dravik {

MarkdownDocument::MarkdownDocument()
{
    setDefaultFont(theme::font(theme::TextStyle::Body));
    // A margin would add to the gaps between stacked pieces.
    setDocumentMargin(0);
    setUndoRedoEnabled(false);
}

MarkdownDocument::MarkdownDocument(const QString &source, QObject *parent)
    : MarkdownDocument()
{
    setParent(parent);
    buildMarkdown(*this, source);
}

std::vector<std::unique_ptr<MarkdownDocument>> MarkdownDocument::pieces(const QString &source, qsizetype pieceLength)
{
    std::vector<std::unique_ptr<MarkdownDocument>> pieces;
    pieces.push_back(std::unique_ptr<MarkdownDocument>(new MarkdownDocument));
    // The vector may reallocate here, but the documents stay put on the heap, so the builder's
    // pointers hold.
    const bool parsed = buildMarkdownPieces(*pieces.front(), source, pieceLength, [&pieces](qreal gapAbove) {
        pieces.push_back(std::unique_ptr<MarkdownDocument>(new MarkdownDocument));
        pieces.back()->m_gapAbove = gapAbove;
        return pieces.back().get();
    });
    if (!parsed) {
        // A failed parse leaves partial pieces, so one document with the raw source replaces them.
        pieces.resize(1);
        pieces.front()->setPlainText(source);
    }
    return pieces;
}

QVariant MarkdownDocument::loadResource(int, const QUrl &)
{
    ++m_resourceRequests;
    return {};
}

} // namespace dravik
