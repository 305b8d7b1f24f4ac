// Long Markdown laid out in pieces across turns of the event loop: it looks, reads, selects and links as the one
// document does, and its width is bounded without laying it out unwrapped.
#include "support/wait.h"
#include "ui/markdown/markdown_view.h"

#include <QCoreApplication>
#include <QImage>

#include <cmath>

namespace dravik::test {
namespace {

constexpr int kWidth = 320;
// Narrow enough that the paragraphs take another line.
constexpr int kNarrower = 200;

// A medium text with every kind of block, in several pieces; its paragraphs are wider than the view.
QString mediumMarkdown()
{
    QString source;
    for (int part = 1; source.size() < 4 * MarkdownView::kPieceLength; ++part) {
        source += QString("## 第%1部分\n\n这个方案我看过了，**第三部分**的数据来源需要再确认一下，尤其是"
                          "[华东区](https://example.com/%1)的口径。\n\n"
                          "| 地区 | 数量 |\n|:--|--:|\n| 华东 | %1 |\n| 华南 | 12 |\n\n"
                          "```\nint part = %1;\nreturn part;\n```\n\n"
                          "- 第一项，`代码`和文字\n- 第二项\n  1. 里面的一项\n\n"
                          "> 引用的一段话，也要写得长一些才能换行，看看它的样子。\n\n---\n\n")
                      .arg(part);
    }
    // A piece may also begin with a frame.
    return source + "```\nlast\n```\n";
}

// A caret at a block's end and one at the next block's start stand for the same place.
QString trimmed(QString text)
{
    if (text.endsWith('\n'))
        text.chop(1);
    return text;
}

QImage rendered(MarkdownView &view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    view.render(&image);
    return image;
}

// At a quarter of the size, a line of text a pixel off differs by much more than this; ink a fraction of a pixel off,
// by less.
constexpr int kLargestBlurredDifference = 64;

QImage blurred(const QImage &image)
{
    return image.scaled(image.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

int largestDifference(const QImage &one, const QImage &other)
{
    int largest = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x)
            largest = std::max(largest, std::abs(qGray(one.pixel(x, y)) - qGray(other.pixel(x, y))));
    }
    return largest;
}

// Lays the view out at the width, as a container would, and waits for all of its pieces.
void layOutWhole(MarkdownView &view, int width)
{
    view.resize(width, view.heightForWidth(width));
    waitUntil([&] { return view.isLaidOut(); });
    view.resize(width, view.heightForWidth(width));
}

// Lines of one paragraph, which goes on from piece to piece at its line breaks, after a heading.
QString longParagraph()
{
    QString source = "# 标题\n\n";
    for (int line = 1; source.size() < 3 * MarkdownView::kPieceLength; ++line)
        source += QString("第%1行：这个方案我看过了，*第三部分*的[数据](https://example.com/%1)来源需要再确认一下。\n")
                      .arg(line);
    return source + "\n结尾。";
}

class MarkdownPiecesLook : public testing::TestWithParam<QString> {};

TEST_P(MarkdownPiecesLook, LookAndReadAsTheOneDocument)
{
    const QString source = GetParam();
    MarkdownView whole(source);
    MarkdownView pieces(source, qsizetype{0});
    layOutWhole(whole, kWidth);
    ASSERT_TRUE(whole.isLaidOut());
    pieces.heightForWidth(kWidth);
    EXPECT_FALSE(pieces.isLaidOut());
    layOutWhole(pieces, kWidth);

    EXPECT_EQ(pieces.height(), whole.height());
    // The first piece is drawn where the one document draws it; those below begin at a fraction of a pixel, where
    // their ink spreads over neighbouring pixels a little otherwise.
    const QImage piecesShown = rendered(pieces);
    const QImage wholeShown = rendered(whole);
    const QRect first(0, 0, kWidth, pieces.document().size().height());
    EXPECT_EQ(piecesShown.copy(first), wholeShown.copy(first));
    EXPECT_LE(largestDifference(blurred(piecesShown), blurred(wholeShown)), kLargestBlurredDifference);
    EXPECT_EQ(pieces.plainText(), whole.plainText());
    EXPECT_EQ(pieces.accessibleName(), whole.accessibleName());
    EXPECT_EQ(pieces.textBetween(0, pieces.endPosition()), whole.plainText());

    // Through the pieces, each point finds the same link, and the same text before it.
    int links = 0;
    for (int y = 0; y < whole.height(); y += 6) {
        for (int x = 8; x < kWidth; x += 24) {
            const QPoint point(x, y);
            ASSERT_EQ(pieces.linkAt(point), whole.linkAt(point)) << y;
            links += !whole.linkAt(point).isEmpty();
            if (x % 96 != 32 && x % 96 != 80)
                continue;
            ASSERT_EQ(trimmed(pieces.textBetween(0, pieces.positionAt(point))),
                      trimmed(whole.textBetween(0, whole.positionAt(point))))
                << x << "," << y;
        }
    }
    EXPECT_GT(links, 4);

    // Marked across a piece's end, as a drag over the rows marks it.
    const QPoint from(40, whole.height() / 3);
    const QPoint to(200, whole.height() * 2 / 3);
    whole.setMarked(whole.positionAt(from), whole.positionAt(to));
    pieces.setMarked(pieces.positionAt(from), pieces.positionAt(to));
    EXPECT_LE(largestDifference(blurred(rendered(pieces)), blurred(rendered(whole))), kLargestBlurredDifference);
}

INSTANTIATE_TEST_SUITE_P(Sources, MarkdownPiecesLook, testing::Values(mediumMarkdown(), longParagraph()));

TEST(MarkdownPieces, LayOutOnePieceATurnWithTheStartStandingIn)
{
    const QString source = mediumMarkdown();
    MarkdownView pieces(source, qsizetype{0});
    const int standIn = pieces.heightForWidth(kWidth);
    EXPECT_EQ(standIn, int(std::ceil(pieces.document().size().height())));
    EXPECT_FALSE(pieces.isLaidOut());

    // Every turn lays out one piece, and until the last the height stays as it was.
    int turns = 0;
    while (!pieces.isLaidOut()) {
        QCoreApplication::processEvents();
        ++turns;
        if (!pieces.isLaidOut())
            EXPECT_EQ(pieces.heightForWidth(kWidth), standIn);
    }
    EXPECT_GE(turns, 2);
    const int whole = pieces.heightForWidth(kWidth);
    EXPECT_GT(whole, 2 * standIn);

    // Asked about another width, it answers with the height it has; shown there, it lays its pieces out there, with
    // that height standing in until they have arrived.
    EXPECT_EQ(pieces.heightForWidth(kNarrower), whole);
    EXPECT_TRUE(pieces.isLaidOut());
    pieces.resize(kNarrower, whole);
    pieces.show();
    EXPECT_EQ(pieces.heightForWidth(kNarrower), whole);
    EXPECT_FALSE(pieces.isLaidOut());
    waitUntil([&] { return pieces.isLaidOut(); });
    EXPECT_GT(pieces.heightForWidth(kNarrower), whole);
}

TEST(MarkdownPieces, TakeTheLargestWidthUnlessEveryBlockIsProvablyNarrower)
{
    struct Case {
        QString source;
        bool narrow;
    };
    const QString shortLines = QString("好的，收到。\n\n").repeated(200);
    const Case cases[] = {
        {shortLines, true},
        {shortLines + QString("这个方案我看过了，第三部分的数据来源需要再确认一下。").repeated(3), false},
        {shortLines + "| a |\n|---|\n| b |\n", false},
        {shortLines + "```\nx\n```\n", false},
        {shortLines + "- 一\n", false},
        // Too many short blocks to measure them all cheaply. A long paragraph is measured, and wider than any bubble.
        {QString("好的。\n\n").repeated(2'000), false},
    };
    for (const auto &[source, narrow] : cases) {
        MarkdownView whole(source, source.size());
        MarkdownView pieces(source, qsizetype{0});
        const int natural = pieces.sizeHint().width();
        if (narrow) {
            // Never narrower than what the one document needs unwrapped.
            EXPECT_GE(natural, whole.sizeHint().width());
            EXPECT_LT(natural, kWidth);
        } else {
            EXPECT_GT(natural, 1'000) << source.right(20).toStdString();
        }
    }
}

} // namespace
} // namespace dravik::test
