/*
 * Checks how Markdown is built into a text document, measured, painted and followed by its links.
 * The document tests read the result through its blocks, fragments, lists and frames, or paint it
 * and look at the pixels. The view tests add size, partial painting, and links reached by mouse
 * and keyboard, whose targets go to a handler set by the owner. The last test checks which targets
 * may be opened at all, and that a refused one does not reach the platform's opener.
 */
#include "support/test_platform.h"
#include "support/wait.h"
#include "ui/markdown/markdown_document.h"
#include "ui/markdown/markdown_view.h"
#include "ui/markdown/message_links.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QVBoxLayout>

namespace dravik::test {
namespace {

// The text as a reader would see it, with all formatting dropped.
QString plain(const QString &source)
{
    return MarkdownDocument(source).toPlainText();
}

// Every fragment of the document, with its character format.
QList<QTextFragment> fragments(const QTextDocument &document)
{
    QList<QTextFragment> found;
    // Goes through the blocks in document order, those inside tables and other frames included.
    for (auto block = document.begin(); block != document.end(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            found.append(it.fragment());
    }
    return found;
}

// Finds the first fragment that holds the whole text; a text split by a change of format is not
// found. Callers that dereference the result at once rely on the text being there.
std::optional<QTextFragment> fragmentWith(const QTextDocument &document, const QString &text)
{
    for (const auto &fragment : fragments(document)) {
        if (fragment.text().contains(text))
            return fragment;
    }
    return std::nullopt;
}

TEST(MarkdownDocument, KeepsHtmlAndImagesAsText)
{
    // Source and shown text. Tags stay as typed; known entities are decoded, while the unknown
    // &bogus; is kept. An image leaves its alternative text, or "[图片]" if it has none, even inside
    // a link. A line break in the source stays a line break, with or without a backslash before
    // it.
    const std::pair<QString, QString> cases[] = {
        {"<b>x</b>", "<b>x</b>"},
        {"List<String> items", "List<String> items"},
        {"<img src=\"file:///etc/passwd\">", "<img src=\"file:///etc/passwd\">"},
        {"<script>alert(1)</script>", "<script>alert(1)</script>"},
        {"a &amp; b &lt;i&gt; &#x4E2D; &bogus;", "a & b <i> 中 &bogus;"},
        {"![猫](cat.png)", "猫"},
        {"![](file:///home/me/secret.png)", "[图片]"},
        {"![](https://tracker.example/pixel.gif) 看", "[图片] 看"},
        {"[![logo](logo.png)](https://example.com)", "logo"},
        {"a\\\nb", "a\nb"},
        {"一行\n二行", "一行\n二行"},
    };
    for (const auto &[source, shown] : cases)
        EXPECT_EQ(plain(source), shown) << source.toStdString();
}

TEST(MarkdownDocument, NeverLoadsAResource)
{
    // Images as Markdown, as an HTML tag and in a table cell, with local, relative and web
    // sources.
    MarkdownDocument document("![a](file:///etc/hosts) <img src=\"x.png\"> ![b](https://example.com/b.png)\n\n"
                              "| h |\n|---|\n| ![c](c.png) |");
    // A text document asks for its images when it is laid out and painted, so both have to happen
    // before the requests are counted.
    document.setTextWidth(300);
    QImage target(300, 300, QImage::Format_ARGB32);
    QPainter painter(&target);
    document.drawContents(&painter);
    painter.end();
    EXPECT_EQ(document.resourceRequests(), 0);
    for (const auto &fragment : fragments(document))
        EXPECT_FALSE(fragment.charFormat().isImageFormat()) << fragment.text().toStdString();
}

TEST(MarkdownDocument, FormatsSpansAndLinks)
{
    MarkdownDocument document("**粗** *斜* ~~删~~ `code()` [官网](https://example.com \"t\") [空]() "
                              "https://auto.example/x");
    EXPECT_EQ(fragmentWith(document, "粗")->charFormat().fontWeight(), QFont::DemiBold);
    EXPECT_TRUE(fragmentWith(document, "斜")->charFormat().fontItalic());
    EXPECT_TRUE(fragmentWith(document, "删")->charFormat().fontStrikeOut());
    const auto code = fragmentWith(document, "code()")->charFormat();
    // QFontInfo describes the font that was really matched, not the one asked for, so the machine
    // needs a fixed-pitch font for this to hold.
    EXPECT_TRUE(QFontInfo(code.font()).fixedPitch());
    // The background has to be set and fully transparent: a format without one gives a default
    // brush, whose colour is opaque black.
    EXPECT_EQ(code.background().color().alpha(), 0);

    const auto link = fragmentWith(document, "官网")->charFormat();
    EXPECT_TRUE(link.isAnchor());
    EXPECT_EQ(link.anchorHref(), "https://example.com");
    EXPECT_EQ(fragmentWith(document, "空")->charFormat().anchorHref(), "");
    // An address without brackets links to itself. Part of it is enough to find the fragment,
    // whose target is the whole address.
    EXPECT_EQ(fragmentWith(document, "auto.example")->charFormat().anchorHref(), "https://auto.example/x");
}

TEST(MarkdownDocument, BuildsBlocksListsCodeAndTables)
{
    MarkdownDocument document("# 标题\n\n段落\n\n- 一\n- 二\n  1. 甲\n  2. 乙\n\n> 引用\n\n```\nint a;\n  b();\n```\n\n"
                              "| 名 | 数 |\n|:--|--:|\n| 苹果 | 3 |\n| 梨 | 12 |\n\n---\n\n尾");
    const QString text = document.toPlainText();
    for (const char *part : {"标题", "段落", "一", "二", "甲", "乙", "引用", "苹果", "12", "尾"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;

    QList<QTextList *> lists;
    QTextTable *table = nullptr;
    QTextFrame *code = nullptr;
    // A table is a frame too, so the cast tells the two apart: whatever else lies directly under
    // the root is taken for the code block.
    for (auto *frame : document.rootFrame()->childFrames()) {
        if (auto *found = qobject_cast<QTextTable *>(frame))
            table = found;
        else
            code = frame;
    }
    // A list is added when its first item is met, so the outer list comes before the one nested in
    // it.
    for (auto block = document.begin(); block != document.end(); block = block.next()) {
        if (block.textList() && !lists.contains(block.textList()))
            lists.append(block.textList());
    }
    ASSERT_EQ(lists.size(), 2);
    // The nested items belong to a list of their own and don't count here.
    EXPECT_EQ(lists[0]->count(), 2);
    EXPECT_EQ(lists[0]->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(lists[1]->count(), 2);
    EXPECT_EQ(lists[1]->format().style(), QTextListFormat::ListDecimal);
    EXPECT_GT(lists[1]->format().indent(), lists[0]->format().indent());

    ASSERT_TRUE(table);
    // One header row and two rows of fruit; row 2, column 1 therefore holds the 12 of the last
    // row.
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 2);
    EXPECT_EQ(table->cellAt(2, 1).firstCursorPosition().block().text(), "12");
    // The mark --: in the source aligns the column to the right. The mask drops the vertical
    // flags, which say nothing about this.
    EXPECT_EQ(table->cellAt(2, 1).firstCursorPosition().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);

    ASSERT_TRUE(code);
    // The code is one block whose lines are parted by line separators, not paragraphs, and the two
    // spaces before b() are kept.
    const QString codeText = QTextCursor(code).block().text();
    EXPECT_EQ(codeText, QString("int a;") + QChar::LineSeparator + "  b();");
    EXPECT_TRUE(QFontInfo(QTextCursor(code).block().begin().fragment().charFormat().font()).fixedPitch());
}

// The blank columns between a bullet and the text of its item, at every depth.
TEST(MarkdownDocument, SetsBulletsApartFromTheirText)
{
    MarkdownDocument document("- 甲\n  - 乙\n    - 丙");
    // The width has to be set before size is read for the image, as the height follows from it.
    document.setTextWidth(300);
    QImage image(document.size().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter painter(&image);
        document.drawContents(&painter);
    }
    int items = 0;
    for (auto block = document.begin(); block != document.end(); block = block.next()) {
        if (!block.textList())
            continue;
        ++items;
        // Cut to the image, so that no pixel outside it is asked for.
        const QRect band = document.documentLayout()->blockBoundingRect(block).toRect() & image.rect();
        // One flag for each column, true if some pixel of the item's band is dark in it. Faint,
        // nearly white edges of the glyphs stay above the limit and don't count.
        QList<bool> inked;
        for (int x = 0; x < image.width(); ++x) {
            bool any = false;
            for (int y = band.top(); y <= band.bottom() && !any; ++y)
                any = qGray(image.pixel(x, y)) < 160;
            inked.append(any);
        }
        // From the left, the first inked column starts the bullet, the next blank one ends it and
        // the next inked one starts the text. A bullet on columns 10 to 14 with text from 22 gives
        // 22 - 15 = 7 blank columns.
        const auto bulletStart = inked.indexOf(true);
        const auto bulletEnd = inked.indexOf(false, bulletStart);
        const auto textStart = inked.indexOf(true, bulletEnd);
        // indexOf gives -1 when it finds nothing; stopping here keeps such a value out of the gap
        // worked out below.
        ASSERT_GE(bulletStart, 0) << block.text().toStdString();
        ASSERT_GT(textStart, bulletEnd) << block.text().toStdString();
        EXPECT_GE(textStart - bulletEnd, 6) << block.text().toStdString();
    }
    // Without this a document with no list items would pass, as the loop would check nothing.
    EXPECT_EQ(items, 3);
}

// However deep a message nests its quotes and lists, its text stays within a narrow bubble.
TEST(MarkdownDocument, IndentsDeepNestingNoFurtherThanSixLevels)
{
    for (const QString &source : {QString(">").repeated(3000) + " 深", QString("- ").repeated(1500) + "深"}) {
        MarkdownDocument document(source);
        document.setTextWidth(200);
        // The one character stands at the innermost level, at the end of the source, so it is in
        // the last block.
        const auto block = document.lastBlock();
        ASSERT_EQ(block.text(), "深") << source.left(4).toStdString();
        const QRectF where = document.documentLayout()->blockBoundingRect(block);
        const QTextLine line = block.layout()->lineAt(0);
        // Adds the block's left edge, the line's offset in it and the width of the text itself,
        // which gives the text's right end. Were every level indented, thousands of them would
        // push it far past 200.
        EXPECT_LT(where.left() + line.x() + line.naturalTextWidth(), 200) << source.left(4).toStdString();
    }
}

TEST(MarkdownView, ShrinkWrapsAndCachesHeightsByWidth)
{
    MarkdownView shortText("好");
    MarkdownView longText(QString("很长的一段话。").repeated(40));
    EXPECT_LT(shortText.sizeHint().width(), 40);
    EXPECT_GT(longText.sizeHint().width(), 400);
    // Measured at 200, then 400, then 200 again: a height kept for one width must not be given out
    // for another.
    const int narrow = longText.heightForWidth(200);
    EXPECT_GT(narrow, longText.heightForWidth(400));
    EXPECT_EQ(longText.heightForWidth(200), narrow);

    // A new source makes the heights kept for the old text worthless; the same width must now give
    // a smaller one.
    longText.setSource("好");
    EXPECT_LT(longText.heightForWidth(200), narrow);
    EXPECT_EQ(longText.accessibleName(), "好");
}

TEST(MarkdownView, PaintsAnExposedPartAsTheWholePaintShowsIt)
{
    MarkdownView view(QString("- 第一项，**加粗**的文字和 `代码`\n- 第二项 👍\n\n> 引用的一段话。\n\n").repeated(30));
    view.resize(300, view.heightForWidth(300));
    const auto rendered = [&](const QRegion &region) {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        view.render(&image, {}, region);
        return image;
    };
    // The full paint is the measure for the partial ones, in which nothing may be missing or
    // shifted.
    const QImage whole = rendered(view.rect());
    // Used to place the first region a third of a line off, so that its edges can cut through
    // lines, which must still be painted where they are exposed.
    const int line = view.fontMetrics().lineSpacing();
    for (const QRect exposed : {QRect(0, view.height() / 2 + line / 3, 300, 2 * line + 1), QRect(30, 7 * line, 90, 5),
                                QRect(0, view.height() - 4, 300, 4)}) {
        // The exposed part is rendered at the image's corner.
        EXPECT_EQ(rendered(exposed).copy(QRect({}, exposed.size())), whole.copy(exposed)) << exposed.y();
    }
}

TEST(MarkdownView, HandsOnlyALinkWithATargetToItsOwner)
{
    MarkdownView view("[打开](https://example.com/a) 和 [空]() 字");
    view.resize(view.sizeHint());
    view.show();
    QStringList opened;
    view.setLinkHandler([&opened](const QString &target) { opened.append(target); });
    const auto *layout = view.document().documentLayout();
    // Finds a point 2 pixels right of a position in the shown text, halfway up its line. Lines
    // count positions from the start of their block, hence the subtraction. The block's own offset
    // is not added, so this suits a block that starts at the view's origin.
    auto pointOf = [&](int position) {
        // QTextCursor takes a non-const document only; here it looks up a position and edits
        // nothing.
        QTextCursor cursor(const_cast<MarkdownDocument *>(&view.document()));
        cursor.setPosition(position);
        const auto line = cursor.block().layout()->lineForTextPosition(position - cursor.block().position());
        const qreal x = line.cursorToX(position - cursor.block().position()) + 2;
        return QPoint(static_cast<int>(x), static_cast<int>(line.y() + line.height() / 2));
    };
    // Makes sure that the point really hits the link, so that a failure below is one of clicking
    // and not of aiming.
    EXPECT_FALSE(layout->anchorAt(pointOf(1)).isEmpty());
    QTest::mouseClick(&view, Qt::LeftButton, {}, pointOf(1));
    QTest::mouseClick(&view, Qt::LeftButton, {}, pointOf(6));
    QTest::mouseClick(&view, Qt::LeftButton, {}, pointOf(8));
    EXPECT_EQ(opened, QStringList{"https://example.com/a"});
}

TEST(MarkdownView, MovesThroughItsLinksByKeyboard)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // A button on each side of the view gives Tab a place to come from and one to go to.
    auto *before = new QPushButton("before");
    auto *view =
        new MarkdownView("[一](https://one.example) 和 [空]() 和\n\n| [二](https://two.example) |\n|---|\n| x |");
    auto *after = new QPushButton("after");
    layout->addWidget(before);
    layout->addWidget(view);
    layout->addWidget(after);
    window.show();
    window.activateWindow();
    // Keyboard focus needs an active window, and activation can come some time after show.
    waitUntil([&window] { return QApplication::activeWindow() == &window; });
    QStringList opened;
    view->setLinkHandler([&opened](const QString &target) { opened.append(target); });
    before->setFocus(Qt::OtherFocusReason);
    // Looks up the focused widget anew for each key, so the keys follow the focus into the view
    // and out of it.
    auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

    press(Qt::Key_Tab);
    EXPECT_EQ(view->focusedLink(), "https://one.example");
    press(Qt::Key_Return);
    // Goes from the first link straight to the one in the table, past "[空]()", which has no target
    // to open. The Tab after that leaves the view.
    press(Qt::Key_Tab);
    EXPECT_EQ(view->focusedLink(), "https://two.example");
    press(Qt::Key_Space);
    press(Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    // Coming back from behind, the focus enters at the last link and not at the first.
    press(Qt::Key_Backtab);
    EXPECT_EQ(view->focusedLink(), "https://two.example");
    // Return opened the first link and Space the second; moving the focus alone opened nothing.
    EXPECT_EQ(opened, (QStringList{"https://one.example", "https://two.example"}));

    // With no link to stop at, the view takes no focus, so Tab passes it by.
    EXPECT_EQ(MarkdownView("no links").focusPolicy(), Qt::NoFocus);
}

TEST(MessageLinks, OpensOnlyWebAndMailAddresses)
{
    const std::pair<const char *, const char *> cases[] = {
        {"https://example.com/a?b=1", "https://example.com/a?b=1"},
        {"HTTP://Example.com", "http://example.com"},
        {"www.example.com/x", "http://www.example.com/x"},
        {"mailto:a@example.com", "mailto:a@example.com"},
        {"someone@example.com", "mailto:someone@example.com"},
        {"file:///etc/passwd", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"javascript:alert(1)", nullptr},
        {"smb://server/share", nullptr},
        {"https://", nullptr},
        {"relative/page.html", nullptr},
        {"", nullptr},
    };
    for (const auto &[target, opened] : cases) {
        // The result is empty for a refused target; value_or then turns a wrong refusal into a
        // failed comparison instead of reading an empty value.
        const auto url = openableLink(target);
        if (opened)
            EXPECT_EQ(url.value_or(QUrl()).toString(), opened) << target;
        else
            EXPECT_FALSE(url) << target;
    }

    TestPlatform platform;
    wait(openMessageLink(platform.opener, "www.example.com"));
    // A refused link fails its task with a text that can be shown to the user.
    EXPECT_EQ(failure<ArgumentError>(openMessageLink(platform.opener, "file:///etc/passwd")).message(),
              "这个链接不能打开");
    // The opener got the accepted address alone, with its scheme added.
    EXPECT_EQ(platform.opener->opened, QStringList{"http://www.example.com"});
}

} // namespace
} // namespace dravik::test
