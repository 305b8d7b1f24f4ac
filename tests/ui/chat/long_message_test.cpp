// Messages too long to lay out while the window waits: they arrive without moving what is read, show whole once laid
// out, select and copy like others, show a new text at once, and let go cleanly of a layout still running.
#include "base/background.h"
#include "chat_fixture.h"
#include "support/test_platform.h"
#include "support/wait.h"
#include "ui/chat/long_text.h"
#include "ui/chat/message_content.h"
#include "ui/chat/message_text.h"
#include "ui/chat/secret_message_content.h"
#include "ui/chat/text_lines.h"
#include "ui/markdown/markdown_view.h"

#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <cmath>

namespace dravik::test {
namespace {

// Numbered lines of Chinese, the number first, just past what is laid out at once.
QString longText(const QString &word = "方案", qsizetype length = LongText::kLongestLaidOutAtOnce + 2'000)
{
    QString text;
    for (int line = 1; text.size() < length; ++line)
        text += QString("第%1行：这个%2我看过了，第三部分的数据来源需要再确认一下，尤其是华东区的口径。\n")
                    .arg(line)
                    .arg(word);
    text.chop(1);
    return text;
}

int shownTop(MessageList &list, const QString &id)
{
    return *list.rowTop(id) - list.verticalScrollBar()->value();
}

// The lines the text has at its width, as its own layout breaks them.
TextLines linesOf(const MessageText &text)
{
    return TextLines::breakText(text.text(), text.font(), text.width(), {});
}

// Lets the layouts still running off the UI thread end, and hands their results to whoever is left.
void finishBackgroundWork()
{
    detail::sharedPool().waitForDone();
    settle();
}

class LongMessageTest : public ChatFixture {
protected:
    // Opens a chat of 30 messages scrolled half way; the id of the first row in view, the one being read.
    QString readInTheMiddle()
    {
        seedMessages(30);
        openChat();
        scrollBar().setValue(scrollBar().maximum() / 2);
        settle();
        return list().rows()[list().firstVisibleRow()]->messageId();
    }

    MessageText &textOf(MessageRow &row) const
    {
        auto *text = row.findChild<MessageText *>("message-text");
        if (!text)
            throw std::logic_error("the row shows no plain text");
        return *text;
    }
};

TEST_F(LongMessageTest, ArrivingWhileReadingItMovesNothingAndOnceLaidOutShowsWhole)
{
    const QString read = readInTheMiddle();
    const int before = shownTop(list(), read);

    const QString text = longText();
    postFromBob(text);
    // At no turn of the event loop does the row being read move: not when the message comes, nor when it is laid out.
    waitUntil([&] {
        EXPECT_EQ(shownTop(list(), read), before);
        return rowTexts().contains(text) && textOf(rowWithText(text)).isLaidOut();
    });
    waitUntilLaidOut(text);
    EXPECT_EQ(shownTop(list(), read), before);

    // Whole: as tall as all its lines, and its last line is where the pointer finds it.
    list().scrollToEnd();
    settle();
    MessageText &shown = textOf(rowWithText(text));
    const TextLines lines = linesOf(shown);
    EXPECT_EQ(shown.height(), int(std::ceil(lines.height())));
    EXPECT_GT(lines.lines().size(), 200);
    const TextLine last = lines.lines().last();
    EXPECT_EQ(shown.positionAt({0, int(last.top + last.height / 2)}), last.start);
    EXPECT_EQ(shown.textBetween(int(last.start), shown.endPosition()), text.sliced(last.start));
    EXPECT_TRUE(rowWithText(text).accessibleName().endsWith(" " + text));

    // At the end, the list follows a long message to its end once it is laid out.
    const QString next = longText("口径");
    postFromBob(next);
    waitUntilLaidOut(next);
    EXPECT_EQ(scrollBar().value(), scrollBar().maximum());
    EXPECT_TRUE(list().followingNewest());
    EXPECT_EQ(textOf(rowWithText(next)).height(), int(std::ceil(linesOf(textOf(rowWithText(next))).height())));
}

// Numbered paragraphs of Markdown with lists and code, the number first, past what is laid out at once.
QString longMarkdown(qsizetype length = MarkdownView::kLongestLaidOutAtOnce + 4'000)
{
    QString source;
    for (int part = 1; source.size() < length; ++part) {
        source += QString("第%1段：这个**方案**我看过了，第三部分的数据来源需要再确认一下，尤其是华东区的口径。\n\n"
                          "- 第一项\n- 第二项 `代码`\n\n```\nint part = %1;\n```\n\n")
                      .arg(part);
    }
    return source;
}

TEST_F(LongMessageTest, ALongMarkdownArrivingWhileReadingMovesNothingAndOnceLaidOutShowsWhole)
{
    const QString read = readInTheMiddle();
    const int before = shownTop(list(), read);

    const QString source = longMarkdown();
    postFromBob(source, "markdown");
    const auto shown = [&]() -> MarkdownView & {
        return *rowWithText(source).findChild<MarkdownView *>("message-markdown");
    };
    // At no turn of the event loop does the row being read move, while the pieces are laid out one a turn.
    int turns = 0;
    waitUntil([&] {
        EXPECT_EQ(shownTop(list(), read), before);
        turns += rowTexts().contains(source) && !shown().isLaidOut();
        return rowTexts().contains(source) && shown().isLaidOut();
    });
    waitUntilLaidOut(source);
    EXPECT_EQ(shownTop(list(), read), before);
    EXPECT_GT(turns, 1);

    // Whole: as tall as the one document at its width, and its end is where the pointer finds it.
    list().scrollToEnd();
    waitUntilLaidOut(source);
    MarkdownView &view = shown();
    MarkdownView whole(source, source.size());
    EXPECT_EQ(view.height(), whole.heightForWidth(view.width()));
    EXPECT_EQ(view.positionAt({0, view.height() - 1}), view.endPosition());
    EXPECT_EQ(view.plainText(), whole.plainText());
    EXPECT_TRUE(rowWithText(source).accessibleName().contains("第3段"));
}

enum class Away { Close, Switch };

class LongMessageAwayTest : public LongMessageTest, public testing::WithParamInterface<Away> {};

TEST_P(LongMessageAwayTest, LeavingWhileALongMessageIsLaidOutLetsItGoCleanly)
{
    seedMessages(3);
    const QString group = addGroup();
    openChat();
    // Long enough that its layout is still running when the page goes.
    const QString text = longText("数据", 200'000);
    postFromBob(text);
    waitUntil([&] { return rowTexts().contains(text); });
    if (GetParam() == Away::Close)
        m_window.reset();
    else
        m_navigator->replace(new ChatPage(state(), listedConversation(group)));
    waitUntil([this] { return !m_page; });
    finishBackgroundWork();
}
INSTANTIATE_TEST_SUITE_P(Away, LongMessageAwayTest, testing::Values(Away::Close, Away::Switch));

TEST_P(LongMessageAwayTest, LeavingWhileALongMarkdownIsLaidOutLetsItGoCleanly)
{
    seedMessages(3);
    const QString group = addGroup();
    openChat();
    const QString source = longMarkdown(MessageContent::kLongestMarkdown - 100);
    postFromBob(source, "markdown");
    waitUntil([&] { return rowTexts().contains(source); });
    ASSERT_FALSE(rowWithText(source).findChild<MarkdownView *>("message-markdown")->isLaidOut());
    if (GetParam() == Away::Close)
        m_window.reset();
    else
        m_navigator->replace(new ChatPage(state(), listedConversation(group)));
    waitUntil([this] { return !m_page; });
    settle();
}

TEST_F(LongMessageTest, SelectsAndCopiesALongTextAcrossRows)
{
    seedMessages(2);
    openChat();
    const QString text = longText();
    postFromBob(text);
    waitUntilLaidOut(text);
    MessageRow &above = rowWithText("消息 2");
    list().scrollToRow(above.messageId());
    settle();

    // From the start of the row above down to the second line of the long text.
    auto &from = *above.selectableText();
    MessageText &shown = textOf(rowWithText(text));
    const TextLine second = linesOf(shown).lines()[1];
    const QPoint start(0, from.textWidget().height() / 2);
    const QPoint end(0, int(second.top + second.height / 2));
    QTest::mousePress(&from.textWidget(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(&from.textWidget(), start + QPoint(4, 0));
    QTest::mouseMove(&shown, end);
    QTest::mouseRelease(&shown, Qt::LeftButton, Qt::NoModifier, end);
    settle();
    EXPECT_EQ(list().selectedText(), "消息 2\n" + text.first(second.start));

    QTest::keyClick(&list(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list().selectedText(), (QStringList{"消息 1", "消息 2", text}).join('\n'));
    QTest::keyClick(&list(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(m_platform.clipboard->copiedText, list().selectedText());
}

// The text's top, as drawn on white.
QImage topOf(QWidget &text)
{
    QImage image(320, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    text.render(&image, {}, QRegion(0, 0, 320, 120));
    return image;
}

// Rows of ink in the picture, top to bottom: the lines drawn.
int inkedRows(const QImage &image)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

TEST(LongMessageText, LaidOutLineByLineItLooksAsADocumentLaysItOut)
{
    struct Case {
        qsizetype length;
        bool oneParagraph;
    };
    // Just too long for a document, laid out at once; too long for that, laid out in the background; and one
    // paragraph without a line break, which can't be broken in parts.
    const Case cases[] = {{MessageText::kLongestDocument + 1, false},
                          {LongText::kLongestLaidOutAtOnce + 1, false},
                          {LongText::kLongestLaidOutAtOnce * 4, true}};
    for (const auto &[length, oneParagraph] : cases) {
        QString text = longText("数据", length);
        if (oneParagraph)
            text.replace('\n', ' ');
        MessageText shown(text);
        shown.resize(320, shown.heightForWidth(320));
        EXPECT_EQ(shown.isLaidOut(), length <= LongText::kLongestLaidOutAtOnce);
        waitUntil([&] { return shown.isLaidOut(); });
        shown.resize(320, shown.heightForWidth(320));
        const TextLines lines = linesOf(shown);
        EXPECT_EQ(shown.height(), int(std::ceil(lines.height()))) << length;
        EXPECT_EQ(shown.positionAt({0, shown.height() - 1}), lines.lines().last().start) << length;

        MessageText start(text.first(300));
        start.resize(320, start.heightForWidth(320));
        EXPECT_EQ(topOf(shown), topOf(start)) << length;
    }
}

TEST(LongMessageText, AtANewWidthItKeepsTheHeightItHadUntilTheNewLinesArrive)
{
    MessageText shown(longText("数据", LongText::kLongestLaidOutAtOnce + 1));
    shown.heightForWidth(320);
    waitUntil([&] { return shown.isLaidOut(); });
    const int at320 = shown.heightForWidth(320);

    // Narrower, then wider: the lines of the nearest width known stand in, a narrower one's if there is one.
    for (const int width : {240, 400}) {
        EXPECT_EQ(shown.heightForWidth(width), at320) << width;
        EXPECT_FALSE(shown.isLaidOut());
        waitUntil([&] { return shown.isLaidOut(); });
        EXPECT_EQ(width<320, shown.heightForWidth(width)> at320) << width;
    }
    EXPECT_EQ(shown.heightForWidth(320), at320);
}

TEST(LongMessageText, ANewTextAfterALaidOutOneShowsTheNewText)
{
    MessageText shown(longText());
    shown.resize(320, 100);
    shown.resize(320, shown.heightForWidth(320));
    waitUntil([&] { return shown.isLaidOut(); });
    const int firstHeight = shown.heightForWidth(320);
    EXPECT_EQ(firstHeight, int(std::ceil(linesOf(shown).height())));

    // Twice as long: not yet laid out, then laid out anew rather than taken for the old one.
    const QString longer = longText("口径", 2 * LongText::kLongestLaidOutAtOnce + 4'000);
    shown.setText(longer);
    EXPECT_EQ(shown.text(), longer);
    EXPECT_LT(shown.heightForWidth(320), firstHeight);
    EXPECT_FALSE(shown.isLaidOut());
    waitUntil([&] { return shown.isLaidOut(); });
    EXPECT_GT(shown.heightForWidth(320), firstHeight * 3 / 2);
    EXPECT_EQ(shown.textBetween(0, shown.endPosition()), longer);

    // What is drawn is the new text: its top shows the same lines a short text of its start shows.
    shown.resize(320, shown.heightForWidth(320));
    MessageText start(longer.first(200));
    start.resize(320, start.heightForWidth(320));
    EXPECT_GT(inkedRows(topOf(shown)), 40);
    EXPECT_EQ(topOf(shown), topOf(start));

    // Short again: laid out at once.
    shown.setText("好的");
    EXPECT_TRUE(shown.isLaidOut());
    EXPECT_EQ(shown.text(), "好的");
    EXPECT_LT(shown.heightForWidth(320), 40);
}

TEST(LongMessageText, ALongSecretShowsCopiesAndHidesAgain)
{
    const QString secret = longText("口令", LongText::kLongestLaidOutAtOnce + 1);
    const auto clipboard = std::make_shared<MemoryClipboard>();
    SecretMessageContent content(secret, clipboard);
    content.resize(320, 400);
    content.show();
    auto &shown = *content.findChild<MessageText *>("secret-text");
    QTest::mouseClick(content.findChild<QWidget *>("secret-reveal"), Qt::LeftButton);
    shown.heightForWidth(320);
    waitUntil([&] { return shown.isLaidOut(); });
    EXPECT_EQ(shown.textBetween(0, shown.endPosition()), secret);
    EXPECT_EQ(content.selectableText(), &shown);
    QTest::mouseClick(content.findChild<QWidget *>("secret-copy"), Qt::LeftButton);
    EXPECT_EQ(clipboard->copiedText, secret);

    QTest::mouseClick(content.findChild<QWidget *>("secret-reveal"), Qt::LeftButton);
    EXPECT_EQ(shown.text(), SecretMessageContent::kMask);
    EXPECT_EQ(content.selectableText(), nullptr);
    EXPECT_FALSE(shown.accessibleName().contains("口令"));
}

} // namespace
} // namespace dravik::test
