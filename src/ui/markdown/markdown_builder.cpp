#include "ui/markdown/markdown_builder.h"

#include "ui/kit/theme.h"
#include "ui/markdown/markdown_document.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <md4c.h>

namespace dravik {

namespace {

// Raw HTML is text here, and so are the spans that need a renderer of their own.
constexpr unsigned kParserFlags = MD_FLAG_NOHTML | MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH |
                                  MD_FLAG_PERMISSIVEURLAUTOLINKS | MD_FLAG_PERMISSIVEEMAILAUTOLINKS |
                                  MD_FLAG_PERMISSIVEWWWAUTOLINKS;
constexpr int kCodeSize = theme::kBodySize - 1;
constexpr qreal kBlockGap = kMarkdownBlockGap;
constexpr qreal kItemGap = 2;
constexpr qreal kListIndent = theme::kGapLarge;
// Between a bullet and its item's text. The layout keeps a space's width there, too tight for a bullet.
constexpr qreal kBulletGap = theme::kGap;
constexpr qreal kQuoteIndent = theme::kGapMedium;
constexpr qreal kCellPadding = theme::kGapSmall + 2;
constexpr qreal kCodePadding = theme::kGap;
constexpr int kHeadingSizes[] = {theme::kDisplaySize, theme::kHeadingSize, theme::kTitleSize};

// Quotes and lists nested deeper than this indent no further, so that no text is pushed out of sight.
constexpr qsizetype kDeepestIndent = 6;

int shownDepth(qsizetype depth)
{
    return static_cast<int>(std::min(depth, kDeepestIndent));
}

QFont codeFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamilies({"DejaVu Sans Mono", "Noto Sans Mono", "Noto Sans CJK SC", "Noto Color Emoji"});
    font.setPixelSize(kCodeSize);
    return font;
}

QString decodeEntity(const QString &entity)
{
    static const QHash<QString, QString> named{
        {"&amp;", "&"},  {"&lt;", "<"},        {"&gt;", ">"},        {"&quot;", "\""},
        {"&apos;", "'"}, {"&nbsp;", "\u00a0"}, {"&copy;", "\u00a9"}, {"&mdash;", "\u2014"},
    };
    if (const auto found = named.find(entity); found != named.end())
        return *found;
    if (!entity.startsWith("&#") || !entity.endsWith(';'))
        return entity;
    const bool hex = entity.size() > 3 && (entity[2] == 'x' || entity[2] == 'X');
    bool valid = false;
    const uint codepoint = entity.mid(hex ? 3 : 2, entity.size() - (hex ? 4 : 3)).toUInt(&valid, hex ? 16 : 10);
    if (!valid || codepoint == 0 || codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF))
        return QString(QChar(QChar::ReplacementCharacter));
    const char32_t character = codepoint;
    return QString::fromUcs4(&character, 1);
}

QString attributeText(const MD_ATTRIBUTE &attribute)
{
    QString text;
    for (int i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
        const auto begin = attribute.substr_offsets[i];
        const auto piece = QString::fromUtf8(attribute.text + begin, attribute.substr_offsets[i + 1] - begin);
        if (attribute.substr_types[i] == MD_TEXT_ENTITY)
            text += decodeEntity(piece);
        else if (attribute.substr_types[i] == MD_TEXT_NULLCHAR)
            text += QChar(QChar::ReplacementCharacter);
        else
            text += piece;
    }
    return text;
}

Qt::Alignment cellAlignment(MD_ALIGN align)
{
    switch (align) {
    case MD_ALIGN_CENTER:
        return Qt::AlignHCenter;
    case MD_ALIGN_RIGHT:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

class Builder {
public:
    explicit Builder(QTextDocument &document)
        : m_cursor(&document)
    {
        m_formats.append(QTextCharFormat());
    }

    // Goes on in another document, empty, as a new document would begin: only between top-level blocks.
    void continueIn(QTextDocument &document)
    {
        m_cursor = QTextCursor(&document);
        m_empty = true;
        m_blockReady = false;
        m_afterFrame = false;
    }

    // Where a paragraph at the top level may go on at a line break: a document to go on in, or none.
    std::function<QTextDocument *()> m_breakParagraph;

    void enterBlock(MD_BLOCKTYPE type, void *detail);
    void leaveBlock(MD_BLOCKTYPE type);
    void enterSpan(MD_SPANTYPE type, void *detail);
    void leaveSpan(MD_SPANTYPE type);
    void addText(MD_TEXTTYPE type, const QString &text);

private:
    // The parser can end a span it never began, as with "[](~)~`": the document's own format stays.
    void popFormat();

    struct Image {
        int position = 0;
    };

    QTextCursor m_cursor;
    QList<QTextCharFormat> m_formats;
    QList<QTextList *> m_lists;
    QList<QTextListFormat::Style> m_listStyles;
    QList<Image> m_images;
    QTextTable *m_table = nullptr;
    int m_row = -1;
    int m_column = 0;
    int m_quoteDepth = 0;
    bool m_empty = true;
    // A list item or table cell has made the block that its first paragraph fills.
    bool m_blockReady = false;
    // The cursor is in the empty block that follows a table or a code frame.
    bool m_afterFrame = false;
    bool m_inCode = false;
    bool m_inTopParagraph = false;
    QString m_codeText;

    bool breakParagraph();

    void startBlock(QTextBlockFormat format);
    QTextBlockFormat paragraphFormat() const;
    void pushFormat(const std::function<void(QTextCharFormat &)> &change);
    void startList(QTextListFormat::Style style);
    void widenBulletGap();
    void startItem();
    void startTable(const MD_BLOCK_TABLE_DETAIL &detail);
    void startCell(const MD_BLOCK_TD_DETAIL &detail, bool head);
    void placeFrame(QTextFrameFormat &format);
    void hideBlock();
    void startCode();
    void finishCode();
    void startHeading(unsigned level);
    void addRule();
    void insert(const QString &text);
};

void Builder::startBlock(QTextBlockFormat format)
{
    if (std::exchange(m_afterFrame, false)) {
        // The block the document keeps after a frame takes no room; this one follows it.
        m_blockReady = false;
        format.setTopMargin(std::max(format.topMargin(), kBlockGap));
        m_cursor.insertBlock(format, m_formats.last());
        return;
    }
    if (std::exchange(m_blockReady, false)) {
        m_cursor.mergeBlockFormat(format);
        return;
    }
    if (std::exchange(m_empty, false)) {
        m_cursor.setBlockFormat(format);
        return;
    }
    if (!format.hasProperty(QTextFormat::BlockTopMargin))
        format.setTopMargin(kBlockGap);
    m_cursor.insertBlock(format, m_formats.last());
}

QTextBlockFormat Builder::paragraphFormat() const
{
    QTextBlockFormat format;
    format.setLeftMargin(kQuoteIndent * shownDepth(m_quoteDepth));
    format.setLineHeight(120, QTextBlockFormat::ProportionalHeight);
    return format;
}

void Builder::pushFormat(const std::function<void(QTextCharFormat &)> &change)
{
    auto format = m_formats.last();
    change(format);
    m_formats.append(format);
}

void Builder::popFormat()
{
    if (m_formats.size() > 1)
        m_formats.removeLast();
}

void Builder::enterBlock(MD_BLOCKTYPE type, void *detail)
{
    switch (type) {
    case MD_BLOCK_P:
        startBlock(paragraphFormat());
        m_inTopParagraph = m_quoteDepth == 0 && m_lists.isEmpty() && !m_table;
        break;
    case MD_BLOCK_QUOTE:
        ++m_quoteDepth;
        pushFormat([](QTextCharFormat &format) { format.setForeground(theme::kSecondaryText); });
        break;
    case MD_BLOCK_UL:
        startList(m_lists.size() % 2 == 0 ? QTextListFormat::ListDisc : QTextListFormat::ListCircle);
        break;
    case MD_BLOCK_OL:
        startList(QTextListFormat::ListDecimal);
        break;
    case MD_BLOCK_LI:
        startItem();
        break;
    case MD_BLOCK_H:
        startHeading(static_cast<MD_BLOCK_H_DETAIL *>(detail)->level);
        break;
    case MD_BLOCK_CODE:
        startCode();
        break;
    case MD_BLOCK_HR:
        addRule();
        break;
    case MD_BLOCK_TABLE:
        startTable(*static_cast<MD_BLOCK_TABLE_DETAIL *>(detail));
        break;
    case MD_BLOCK_TR:
        ++m_row;
        m_column = 0;
        break;
    case MD_BLOCK_TH:
    case MD_BLOCK_TD:
        startCell(*static_cast<MD_BLOCK_TD_DETAIL *>(detail), type == MD_BLOCK_TH);
        break;
    default:
        break;
    }
}

void Builder::leaveBlock(MD_BLOCKTYPE type)
{
    switch (type) {
    case MD_BLOCK_P:
        m_inTopParagraph = false;
        break;
    case MD_BLOCK_QUOTE:
        --m_quoteDepth;
        popFormat();
        break;
    case MD_BLOCK_UL:
    case MD_BLOCK_OL:
        m_lists.removeLast();
        m_listStyles.removeLast();
        break;
    case MD_BLOCK_LI:
        m_blockReady = false;
        break;
    case MD_BLOCK_H:
        popFormat();
        break;
    case MD_BLOCK_CODE:
        finishCode();
        break;
    case MD_BLOCK_TH:
    case MD_BLOCK_TD:
        popFormat();
        m_blockReady = false;
        ++m_column;
        break;
    case MD_BLOCK_TABLE:
        m_table = nullptr;
        m_cursor.movePosition(QTextCursor::End);
        hideBlock();
        m_afterFrame = true;
        break;
    default:
        break;
    }
}

void Builder::startList(QTextListFormat::Style style)
{
    m_lists.append(nullptr);
    m_listStyles.append(style);
}

// Each item is a block of its own; the list itself is made with its first item, so that a list inside an item
// indents below it.
void Builder::startItem()
{
    auto format = paragraphFormat();
    format.setTopMargin(m_lists.last() || m_lists.size() > 1 ? kItemGap : kBlockGap);
    startBlock(format);
    if (!m_lists.last()) {
        QTextListFormat list;
        list.setStyle(m_listStyles.last());
        list.setIndent(shownDepth(m_lists.size()));
        m_cursor.document()->setIndentWidth(kListIndent);
        m_lists.last() = m_cursor.createList(list);
    } else {
        m_lists.last()->add(m_cursor.block());
    }
    widenBulletGap();
    m_blockReady = true;
}

// The layout measures the gap after a bullet as a space of the block's own character format, and sizes the bullet
// by that format's line height. Stretching that format's font across widens the gap and leaves the bullet as it
// is; the text carries formats of its own. Numbers are drawn in that font, so a numbered list keeps it.
void Builder::widenBulletGap()
{
    const auto style = m_listStyles.last();
    if (style != QTextListFormat::ListDisc && style != QTextListFormat::ListCircle)
        return;
    const QFont font = m_cursor.blockCharFormat().font().resolve(m_cursor.document()->defaultFont());
    const qreal space = QFontMetricsF(font).horizontalAdvance(QChar(' '));
    if (space <= 0 || space >= kBulletGap)
        return;
    QTextCharFormat marker;
    marker.setFontStretch(qRound(100 * kBulletGap / space));
    m_cursor.mergeBlockCharFormat(marker);
}

void Builder::startHeading(unsigned level)
{
    const int size = kHeadingSizes[std::min<unsigned>(level, std::size(kHeadingSizes)) - 1];
    startBlock(paragraphFormat());
    pushFormat([size](QTextCharFormat &format) {
        QFont font = theme::font(theme::TextStyle::Heading);
        font.setPixelSize(size);
        format.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
        format.setFontWeight(QFont::DemiBold);
    });
}

// A table or code frame follows the blocks before it with the usual gap. The block that the document must keep
// before a leading frame takes no room.
void Builder::placeFrame(QTextFrameFormat &format)
{
    format.setLeftMargin(kQuoteIndent * shownDepth(m_quoteDepth) + kListIndent * shownDepth(m_lists.size()));
    const bool first = std::exchange(m_empty, false);
    if (!first)
        format.setTopMargin(kBlockGap);
    if (first)
        hideBlock();
    m_afterFrame = false;
    m_blockReady = false;
}

void Builder::startCode()
{
    QTextFrameFormat frame;
    frame.setBackground(theme::kFieldFill);
    frame.setPadding(kCodePadding);
    placeFrame(frame);
    m_cursor.insertFrame(frame);
    m_blockReady = false;
    m_inCode = true;
    m_codeText.clear();
}

// A code block is a tinted frame of lines, kept as they were typed; its last line's break shows nothing.
void Builder::finishCode()
{
    m_inCode = false;
    if (m_codeText.endsWith('\n'))
        m_codeText.chop(1);
    QTextCharFormat format = m_formats.last();
    format.setFont(codeFont(), QTextCharFormat::FontPropertiesSpecifiedOnly);
    QTextBlockFormat block;
    block.setNonBreakableLines(true);
    m_cursor.setBlockFormat(block);
    m_cursor.insertText(m_codeText.replace('\n', QChar::LineSeparator), format);
    m_cursor.movePosition(QTextCursor::End);
    hideBlock();
    m_afterFrame = true;
}

void Builder::addRule()
{
    QTextBlockFormat format = paragraphFormat();
    format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    startBlock(format);
}

void Builder::startTable(const MD_BLOCK_TABLE_DETAIL &detail)
{
    QTextTableFormat format;
    placeFrame(format);
    format.setBorder(1);
    format.setBorderBrush(theme::kBorder);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(kCellPadding);
    format.setHeaderRowCount(static_cast<int>(detail.head_row_count));
    const int rows = static_cast<int>(detail.head_row_count + detail.body_row_count);
    m_table = m_cursor.insertTable(std::max(rows, 1), std::max(static_cast<int>(detail.col_count), 1), format);
    m_row = -1;
}

void Builder::startCell(const MD_BLOCK_TD_DETAIL &detail, bool head)
{
    pushFormat([head](QTextCharFormat &format) {
        if (head)
            format.setFontWeight(QFont::DemiBold);
    });
    if (!m_table || m_row >= m_table->rows() || m_column >= m_table->columns())
        return;
    auto cell = m_table->cellAt(m_row, m_column);
    if (head) {
        auto cellFormat = cell.format();
        cellFormat.setBackground(theme::kBackground);
        cell.setFormat(cellFormat);
    }
    m_cursor = cell.firstCursorPosition();
    QTextBlockFormat format;
    format.setAlignment(cellAlignment(detail.align));
    m_cursor.setBlockFormat(format);
    m_blockReady = true;
}

void Builder::enterSpan(MD_SPANTYPE type, void *detail)
{
    switch (type) {
    case MD_SPAN_EM:
        pushFormat([](QTextCharFormat &format) { format.setFontItalic(true); });
        break;
    case MD_SPAN_STRONG:
        pushFormat([](QTextCharFormat &format) { format.setFontWeight(QFont::DemiBold); });
        break;
    case MD_SPAN_DEL:
        pushFormat([](QTextCharFormat &format) { format.setFontStrikeOut(true); });
        break;
    case MD_SPAN_CODE:
        pushFormat([](QTextCharFormat &format) {
            format.setFont(codeFont(), QTextCharFormat::FontPropertiesSpecifiedOnly);
            format.setBackground(Qt::transparent);
        });
        break;
    case MD_SPAN_A: {
        const QString href = attributeText(static_cast<MD_SPAN_A_DETAIL *>(detail)->href);
        pushFormat([&href](QTextCharFormat &format) {
            format.setAnchor(true);
            format.setAnchorHref(href);
            format.setForeground(theme::kPrimary);
        });
        break;
    }
    case MD_SPAN_IMG:
        m_images.append({m_cursor.position()});
        pushFormat([](QTextCharFormat &) {});
        break;
    default:
        pushFormat([](QTextCharFormat &) {});
        break;
    }
}

void Builder::leaveSpan(MD_SPANTYPE type)
{
    if (type == MD_SPAN_IMG && !m_images.isEmpty()) {
        const auto image = m_images.takeLast();
        if (m_cursor.position() == image.position)
            insert(MarkdownDocument::kImageText);
    }
    popFormat();
}

// A long paragraph goes on in the next document at one of its line breaks, in a block of the same format without a
// gap above it: its lines stack as they would in one block.
bool Builder::breakParagraph()
{
    if (!m_inTopParagraph || !m_breakParagraph)
        return false;
    QTextDocument *next = m_breakParagraph();
    if (!next)
        return false;
    QTextBlockFormat format = m_cursor.blockFormat();
    format.setTopMargin(0);
    m_cursor = QTextCursor(next);
    m_cursor.setBlockFormat(format);
    m_cursor.setBlockCharFormat(m_formats.last());
    m_empty = false;
    return true;
}

void Builder::addText(MD_TEXTTYPE type, const QString &text)
{
    if (m_inCode) {
        m_codeText += text;
        return;
    }
    switch (type) {
    case MD_TEXT_BR:
    case MD_TEXT_SOFTBR:
        if (!breakParagraph())
            insert(QString(QChar::LineSeparator));
        break;
    case MD_TEXT_ENTITY:
        insert(decodeEntity(text));
        break;
    case MD_TEXT_NULLCHAR:
        insert(QString(QChar(QChar::ReplacementCharacter)));
        break;
    default:
        insert(text);
        break;
    }
}

void Builder::insert(const QString &text)
{
    if (m_empty) {
        m_empty = false;
        m_cursor.setBlockFormat(paragraphFormat());
    }
    m_cursor.insertText(text, m_formats.last());
    m_blockReady = false;
}

void Builder::hideBlock()
{
    QTextBlockFormat format;
    format.setLineHeight(0, QTextBlockFormat::FixedHeight);
    m_cursor.setBlockFormat(format);
}

} // namespace

namespace {

// The parser's state and where the documents come from, for the parser's callbacks.
struct Build {
    Builder builder;
    qsizetype pieceLength = 0;
    std::function<QTextDocument *(qreal gapAbove)> nextDocument;
    QTextDocument *document = nullptr;
    int depth = 0;
};

Build &build(void *userData)
{
    return *static_cast<Build *>(userData);
}

// After a full document, the next one, a gap below it; or none.
QTextDocument *nextDocument(Build &state, qreal gapAbove)
{
    if (!state.nextDocument || state.document->characterCount() < state.pieceLength)
        return nullptr;
    QTextCursor(state.document).endEditBlock();
    state.document = state.nextDocument(gapAbove);
    QTextCursor(state.document).beginEditBlock();
    return state.document;
}

// A top-level block begins: after a full document, in the next one.
void beginTopLevelBlock(Build &state)
{
    if (QTextDocument *next = nextDocument(state, kBlockGap))
        state.builder.continueIn(*next);
}

// Fills the first document, and the next ones if there is a way to have them; false when the parser failed.
bool parse(Build &state, const QString &source)
{
    const QByteArray text = source.toUtf8();
    MD_PARSER parser{};
    parser.abi_version = 0;
    parser.flags = kParserFlags;
    parser.enter_block = [](MD_BLOCKTYPE type, void *detail, void *userData) {
        Build &state = build(userData);
        // The document itself is the outermost block.
        if (++state.depth == 2)
            beginTopLevelBlock(state);
        state.builder.enterBlock(type, detail);
        return 0;
    };
    parser.leave_block = [](MD_BLOCKTYPE type, void *, void *userData) {
        --build(userData).depth;
        build(userData).builder.leaveBlock(type);
        return 0;
    };
    parser.enter_span = [](MD_SPANTYPE type, void *detail, void *userData) {
        build(userData).builder.enterSpan(type, detail);
        return 0;
    };
    parser.leave_span = [](MD_SPANTYPE type, void *, void *userData) {
        build(userData).builder.leaveSpan(type);
        return 0;
    };
    parser.text = [](MD_TEXTTYPE type, const MD_CHAR *chars, MD_SIZE size, void *userData) {
        build(userData).builder.addText(type, QString::fromUtf8(chars, static_cast<qsizetype>(size)));
        return 0;
    };
    // One edit for each document: outside an edit, each insertion would find its line in the growing paragraph
    // again, which makes a long paragraph cost the square of its length.
    QTextCursor(state.document).beginEditBlock();
    const int parsed = md_parse(text.constData(), static_cast<MD_SIZE>(text.size()), &parser, &state);
    QTextCursor(state.document).endEditBlock();
    return parsed == 0;
}

} // namespace

void buildMarkdown(QTextDocument &document, const QString &source)
{
    Build state{.builder = Builder(document), .document = &document};
    if (!parse(state, source))
        document.setPlainText(source);
}

bool buildMarkdownPieces(QTextDocument &first, const QString &source, qsizetype pieceLength,
                         const std::function<QTextDocument *(qreal gapAbove)> &nextDocument)
{
    Build state{
        .builder = Builder(first), .pieceLength = pieceLength, .nextDocument = nextDocument, .document = &first};
    state.builder.m_breakParagraph = [&state] { return dravik::nextDocument(state, 0); };
    return parse(state, source);
}

} // namespace dravik
