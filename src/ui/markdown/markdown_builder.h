// Fills a text document from Markdown source through the parser's callbacks, one block and span at a time.
#pragma once

#include <QString>

class QTextDocument;

namespace dravik {

void buildMarkdown(QTextDocument &document, const QString &source);

} // namespace dravik
