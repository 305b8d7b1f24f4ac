// Fills a text document from Markdown source through the parser's callbacks, one block and span at a time.
#pragma once

#include "ui/kit/theme.h"

#include <QString>

#include <functional>

class QTextDocument;

namespace dravik {

// The gap above every top-level block but the first.
inline constexpr qreal kMarkdownBlockGap = theme::kGap;

void buildMarkdown(QTextDocument &document, const QString &source);

// Builds the source into consecutive documents that, stacked one below the other with the gaps asked for, look as
// the one document would: the next is asked for once the current one holds at least `pieceLength` characters, at a
// top-level block a block's gap below, or at a line break of a top-level paragraph right below. False when the source
// could not be parsed, which leaves the documents incomplete.
bool buildMarkdownPieces(QTextDocument &first, const QString &source, qsizetype pieceLength,
                         const std::function<QTextDocument *(qreal gapAbove)> &nextDocument);

} // namespace dravik
