// A message's Markdown source: laid out as a document at a row's width, with each of its links judged, and reduced
// to the one line of a conversation list.

#include "fuzz_target.h"

#include "core/chat/content_plan.h"
#include "core/text/message_preview.h"
#include "ui/markdown/markdown_document.h"
#include "ui/markdown/message_links.h"

#include <QAbstractTextDocumentLayout>
#include <QJsonObject>
#include <QTextBlock>

namespace {

constexpr qreal kRowWidthPx = 360;

} // namespace

DRAVIK_FUZZ_TARGET("markdown")
{
    using namespace dravik;
    const QString source = QString::fromUtf8(input);
    MarkdownDocument document(source);
    document.setTextWidth(kRowWidthPx);
    (void)document.documentLayout()->documentSize();
    for (auto block = document.begin(); block != document.end(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QString link = fragment.fragment().charFormat().anchorHref();
            if (!link.isEmpty())
                (void)openableLink(link);
        }
    }
    if (document.resourceRequests() < 0)
        std::abort();

    const MessageRecord message(QJsonObject{{"id", "m1"},
                                            {"conversation_id", "c1"},
                                            {"seq", 1},
                                            {"kind", message_kind::kMarkdown},
                                            {"sender_name", "林"},
                                            {"body", QJsonObject{{"text", source}}}});
    (void)planContent(message, {});
    (void)messagePreview(message);
    (void)stripMessageMarkdown(source);
}
