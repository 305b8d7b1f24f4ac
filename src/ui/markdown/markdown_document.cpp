#include "ui/markdown/markdown_document.h"

#include "ui/kit/theme.h"
#include "ui/markdown/markdown_builder.h"

namespace dravik {

MarkdownDocument::MarkdownDocument(const QString &source, QObject *parent)
    : QTextDocument(parent)
{
    setDefaultFont(theme::font(theme::TextStyle::Body));
    setDocumentMargin(0);
    setUndoRedoEnabled(false);
    buildMarkdown(*this, source);
}

QVariant MarkdownDocument::loadResource(int, const QUrl &)
{
    ++m_resourceRequests;
    return {};
}

} // namespace dravik
