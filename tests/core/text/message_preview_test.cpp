/*
 * Checks the text helpers of the chat as tables of input and expected output: the one-line preview
 * of a message, the removal of Markdown marks and the insertion of an emoji at the caret. The
 * inputs favour odd data, such as bodies of the wrong type, unclosed marks and selections outside
 * the text, because the helpers are expected to return something showable for them and not to
 * throw.
 */
#include "base/json.h"
#include "core/text/emoji.h"
#include "core/text/message_preview.h"

namespace dravik::test {
namespace {

MessageRecord message(const char *text)
{
    return MessageRecord(json::parseObject(text));
}

TEST(MessagePreview, LabelsEachKind)
{
    struct Case {
        const char *message;
        QString preview;
    };
    // `expired` overrides the kind. A call record shows its text without a sender, and a fixed
    // label if it has no text. Runs of white space in the name or text shrink to one space and the
    // ends are trimmed. A null sender leaves just the colon, and a text that isn't a string counts
    // as empty.
    const Case cases[] = {
        {R"({"kind":"file","sender_name":"林","body":{"name":"报告.pdf"}})", "林：[文件] 报告.pdf"},
        {R"({"kind":"card","sender_name":"林","body":{}})", "林：[卡片] "},
        {R"({"kind":"image","sender_name":null,"body":{"text":"ignored"}})", "：[图片]"},
        {R"({"kind":"authorization_request","sender_name":"助手","body":{}})", "助手：[有待处理授权]"},
        {R"({"kind":"image","expired":true,"sender_name":"林","body":{}})", "林：[内容已过期]"},
        {R"({"kind":"call_record","sender_name":"林","body":{"text":"通话 3 分钟"}})", "通话 3 分钟"},
        {R"({"kind":"call_record","sender_name":"林","body":{}})", "通话记录"},
        {R"({"kind":"text","sender_name":"林","body":{"text":"一\r\n \n\t二  "}})", "林：一 二"},
        {R"({"kind":"file","sender_name":"a\n\n b","body":{"name":"x"}})", "a b：[文件] x"},
        {R"({"kind":"text","sender_name":"林","body":{"text":7}})", "林："},
        // A body that is no object shows nothing rather than failing the whole list.
        {R"({"kind":"text","sender_name":"林","body":"hello"})", ""},
        {R"({"kind":"text","sender_name":"林"})", ""},
    };
    for (const auto &[record, preview] : cases)
        EXPECT_EQ(messagePreview(message(record)), preview) << record;
    EXPECT_EQ(messagePreview(std::nullopt), "开始对话");
}

TEST(StripMessageMarkdown, RemovesMarksButNotCode)
{
    struct Case {
        QString text;
        QString stripped;
    };
    // Code spans lose their backticks but keep the marks inside. An empty span vanishes, which
    // leaves the two spaces around it. A mark without its partner stays, as do seven hashes, since
    // headings have at most six. A span doesn't reach across a line break, so those backticks
    // remain and the break becomes a space.
    const Case cases[] = {
        {"## 标题\n**加粗** 和 `a**b**c`", "标题 加粗 和 a**b**c"},
        {"[文档](https://x.test/a) 与 ![图](p.png)", "文档 与 !图"},
        {"~~删~~ *斜* _下_ __粗__ *未闭合", "删 斜 下 粗 *未闭合"},
        {"    # 四个空格不是标题", "# 四个空格不是标题"},
        {"####### 七个", "####### 七个"},
        {"`[链接](x)` `` 空", "[链接](x)  空"},
        {"a`b\nc`d", "a`b c`d"},
        // A NUL of its own must not be taken for a marker of the code spans.
        {QString("x") + QChar(0) + "0" + QChar(0) + " `y`", "x0 y"},
        {QString("`*`") + QChar(0) + "1" + QChar(0), "*1"},
    };
    for (const auto &[text, stripped] : cases)
        EXPECT_EQ(stripMessageMarkdown(text), stripped) << text.toStdString();
}

TEST(InsertEmoji, ReplacesTheSelectionAndPlacesTheCaret)
{
    struct Case {
        TextEditing before;
        TextEditing after;
    };
    // Offsets count UTF-16 units and the emoji takes two, so a caret at 1 moves to 3. A selection
    // may run backwards, as 2 to 0 does. A negative end appends at the end of the text. An offset
    // beyond the text is cut to its length: 9 becomes 2, so 9 to 1 replaces "b".
    const Case cases[] = {
        {{"ab", 1, 1}, {"a👍b", 3, 3}},  {{"ab", 2, 0}, {"👍", 2, 2}},        {{"ab", -1, -1}, {"ab👍", 4, 4}},
        {{"ab", 1, -1}, {"ab👍", 4, 4}}, {{"ab", 9, 1, 0, 2}, {"a👍", 3, 3}},
    };
    for (const auto &[before, after] : cases)
        EXPECT_EQ(insertEmojiAtSelection(before, "👍"), after) << before.text.toStdString() << before.selectionStart;
    EXPECT_EQ(emojiPalette().size(), 48);
    // The heart needs its variation selector FE0F to ask for the coloured form, so both units have
    // to be in the entry.
    EXPECT_EQ(emojiPalette().at(2), QString::fromUtf16(u"\u2764\uFE0F"));
}

} // namespace
} // namespace dravik::test
