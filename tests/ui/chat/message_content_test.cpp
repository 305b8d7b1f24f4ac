/*
 * Draws single messages and checks the widgets, texts and callbacks that result, finding the
 * widgets by object name. Most tests build options from a JSON message, pass them to show(), and
 * then read or click what appears, while callbacks in the options record what is handed on. A test
 * that shows several messages calls SetUp() again in between to start afresh; those about updates
 * keep the widget and call setOptions() on it, to see what survives. The last test checks the size
 * rules for media without the fixture.
 */
#include "content_fixture.h"
#include "support/wait.h"
#include "ui/chat/card_content.h"
#include "ui/chat/media_frame.h"
#include "ui/chat/message_text.h"
#include "ui/chat/secret_message_content.h"
#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/markdown/markdown_view.h"

#include <QGraphicsOpacityEffect>
#include <QTest>

namespace dravik::test {
namespace {

// One row of the table below: a message kind with its raw JSON body, the widget that must exist,
// and texts that must be among those shown. Further texts on the screen are not reported, and an
// empty list also skips the check of the accessible name.
struct ShownCase {
    QString kind;
    const char *body;
    QString element;
    QStringList texts;
};

TEST_F(ContentTest, DrawsEachKindOfBody)
{
    // Some rules these cases fix: an unknown kind shows its text, or the unsupported notice if it
    // has none; 1001 ms reads 2″, so a started second counts in full, and a missing duration reads
    // 0″; a caption is trimmed; a card action without a label is called 查看; media without a file
    // id can't be drawn as media.
    const ShownCase cases[] = {
        {"text", R"({"text":"<b>x</b> & 你好"})", "message-text", {"<b>x</b> & 你好"}},
        {"call_record", R"({"text":"通话 3 分钟"})", "message-text", {"通话 3 分钟"}},
        {"hologram", R"({"text":"新类型"})", "message-text", {"新类型"}},
        {"hologram", R"({})", "message-text", {"[不支持的消息]"}},
        {"text", R"("just a string")", "message-text", {"[不支持的消息]"}},
        {"image", R"({"width":640,"height":480})", "message-text", {"[不支持的消息]"}},
        {"image", R"({"file_id":"f","width":640,"height":480,"caption":" 看 "})", "media-message-m1", {"看"}},
        {"video", R"({"file_id":"f","width":0,"height":0,"caption":"   "})", "media-message-m1", {}},
        {"file", R"({"file_id":"f","name":"报告.pdf"})", "message-file", {"报告.pdf"}},
        {"file", R"({"file_id":"f"})", "message-file", {"文件"}},
        {"voice", R"({"file_id":"f","duration_ms":1001})", "message-voice", {"2″"}},
        {"voice", R"({"file_id":"f"})", "message-voice", {"0″"}},
        {"secret",
         R"({"text":"口令"})",
         "secret-message-m1",
         {"保密消息 · 仅真人可见", SecretMessageContent::kMask, "显示", "复制"}},
        {"card",
         R"({"title":"T","status":"已完成","text":"正文","actions":[{"id":"a"},{"id":"b","label":"好"}]})",
         "message-card",
         {"T", "已完成", "正文", "查看", "好"}},
        {"card", R"({"status":null,"text":null})", "message-card", {"卡片"}},
        {"card", R"({"title":"转发","merged_forward":{"version":2,"entries":[]}})", "message-card", {"转发"}},
        {"assignment_approval", R"({"assignment_id":""})", "message-text", {"外派确认信息不可用"}},
        {"assignment_approval", R"({"assignment_id":"a1"})", "assignment-approval-m1", {"外派确认"}},
        {"authorization_request", R"({"request_id":"r1"})", "authorization-request-m1", {"授权请求"}},
        {"authorization_request", R"({})", "message-text", {"[不支持的消息]"}},
        {"secure_input", R"({"request_id":"r1","protocol_version":2})", "credential-input-m1", {"凭据填写请求"}},
        {"secure_input", R"({"request_id":"r1","title":"邮箱密码"})", "secure-input-m1", {"邮箱密码"}},
        // Keys of the wrong type read as absent.
        {"card",
         R"({"title":5,"actions":"x","merged_forward":{"version":"1","entries":[]}})",
         "message-card",
         {"卡片"}},
        {"file", R"({"file_id":"f","name":["x"]})", "message-file", {"文件"}},
        {"markdown", R"({"text":7})", "message-markdown", {}},
        {"secret", R"({"text":{"a":1}})", "secret-message-m1", {SecretMessageContent::kMask}},
    };
    for (const auto &[kind, body, element, texts] : cases) {
        // Each case needs a fresh start, or find() could come across a widget left by the case
        // before.
        SetUp();
        auto *content = show(options(contentMessage(kind, body)));
        EXPECT_TRUE(find(element)) << kind.toStdString() << " " << body;
        for (const auto &text : texts)
            EXPECT_TRUE(shownTexts().contains(text))
                << kind.toStdString() << " " << body << " lacks " << text.toStdString();
        if (!texts.isEmpty())
            EXPECT_FALSE(content->accessibleName().isEmpty()) << body;
    }
}

TEST_F(ContentTest, ShowsAnExpiredAttachmentUnlessTheArchiveHasIt)
{
    // The local variable hides the fixture's method of the same name, hence the explicit this->.
    auto options = this->options(
        MessageRecord(json::parseObject(R"({"id":"m1","kind":"image","expired":true,"body":{"file_id":"f"}})")));
    show(options);
    EXPECT_TRUE(find("message-expired"));
    EXPECT_FALSE(find("media-message-m1"));

    SetUp();
    // The body gives no file version, so the question to the archive comes with version 0.
    // Answering yes for exactly that pair brings the picture back although the message is still
    // marked as expired.
    options.hasLocalCopy = [](const QString &fileId, qint64 version) { return fileId == "f" && version == 0; };
    show(options);
    EXPECT_TRUE(find("media-message-m1"));
}

TEST_F(ContentTest, OpensOnlyWhatAStoredMessageOffers)
{
    QList<QJsonObject> attachments;
    int saves = 0;
    auto options = this->options(contentMessage("file", R"({"file_id":"f","name":"a.txt","file_version":2})"));
    options.onOpenAttachment = [&](const MediaMessageBody &body) { attachments.append(body.json()); };
    options.onSaveAs = [&] { ++saves; };
    show(options);
    click(find("message-file-name"));
    click(find("message-file-save"));
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments[0].value("name"), "a.txt");
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(find<IconButton>("message-file-save")->toolTip(), "另存为…");

    SetUp();
    // Both callbacks remain set, so a missing save button and a dead name can be put down to the
    // pending state alone. The count staying at 1 shows that the second click opened nothing.
    options.pending = true;
    show(options);
    click(find("message-file-name"));
    EXPECT_FALSE(find("message-file-save"));
    EXPECT_EQ(attachments.size(), 1);
}

TEST_F(ContentTest, HandsCardActionsAndMediaToTheRow)
{
    QStringList acted;
    auto options =
        this->options(contentMessage("card", R"({"title":"请确认","actions":[{"id":"ok","kind":"reply"}]})"));
    options.onCardAction = [&](const CardMessageBody &card, const CardActionRecord &action) {
        acted.append(card.title().value_or("") + "/" + action.id());
    };
    show(options);
    // Drawn bold by the faces that have only a regular and a bold weight.
    EXPECT_GE(find("card-title")->font().weight(), QFont::DemiBold);
    click(find("card-action-ok"));
    EXPECT_EQ(acted, QStringList{"请确认/ok"});

    SetUp();
    options.pending = true;
    show(options);
    EXPECT_FALSE(find("card-action-ok")->isEnabled());
    SetUp();
    // Pending is switched off again, so this time the missing callback is the one reason for the
    // disabled button.
    options.pending = false;
    options.onCardAction = nullptr;
    show(options);
    EXPECT_FALSE(find("card-action-ok")->isEnabled());

    SetUp();
    QStringList media;
    // The id m7 ends up in the widget's object name, which the click below relies on.
    auto mediaOptions = this->options(contentMessage("video", R"({"file_id":"v","width":1920,"height":1080})", "m7"));
    mediaOptions.onOpenMedia = [&](const QString &kind, const MediaMessageBody &body) {
        media.append(kind + ":" + body.fileId().value_or(""));
    };
    show(mediaOptions);
    click(find("media-message-m7"));
    EXPECT_EQ(media, QStringList{"video:v"});
}

TEST_F(ContentTest, SummarisesAMergedForwardThatCanBeOpened)
{
    int opened = 0;
    // The entries are empty objects, yet they count: the summary takes its number from the length
    // of the list, here 3.
    auto options = this->options(contentMessage(
        "card", R"({"title":"群聊的聊天记录","text":"甲：你好","merged_forward":{"version":1,"entries":[{},{},{}]}})"));
    options.onOpenMergedForward = [&] { ++opened; };
    show(options);
    EXPECT_TRUE(shownTexts().contains("查看 3 条聊天记录"));
    EXPECT_GE(find("merged-forward")->width(), MergedForwardContent::kMinimumWidth);
    click(find("merged-forward"));
    EXPECT_EQ(opened, 1);

    SetUp();
    // With nobody to open the record there is no tap area, and the message is drawn as an ordinary
    // card.
    options.onOpenMergedForward = nullptr;
    show(options);
    EXPECT_FALSE(find("merged-forward"));
    EXPECT_TRUE(find("message-card"));
}

// The summary keeps the lines of the forwarded text and cuts the fourth with an ellipsis when more follow.
TEST_F(ContentTest, CutsAMergedForwardSummaryAfterFourLines)
{
    auto options = this->options(contentMessage(
        "card", R"({"text":"甲：一\n乙：二\n丙：三\n丁：四\n戊：五","merged_forward":{"version":1,"entries":[]}})"));
    // An empty callback is enough; without one the summary wouldn't be drawn at all.
    options.onOpenMergedForward = [] {};
    show(options);
    auto *summary = find<Label>("merged-forward-text");
    ASSERT_TRUE(summary);
    Label expected("甲：一\n乙：二\n丙：三\n丁：四…", theme::TextStyle::Body);
    expected.setColor(theme::kSecondaryText);
    expected.setMaximumLines(MergedForwardContent::kMostTextLines);
    // Both labels need the same size, since the images are compared pixel by pixel and images of
    // different sizes are never equal.
    expected.resize(summary->size());
    // The label must be exactly as tall as its cut text needs, with no room left for the fifth
    // line.
    EXPECT_EQ(summary->height(), summary->heightForWidth(summary->width()));
    // Draws a label onto white. Passing DrawChildren alone leaves out the widget's own background,
    // so the comparison is about the text.
    auto paint = [](QWidget &label) {
        QImage image(label.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        label.render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    };
    EXPECT_EQ(paint(*summary), paint(expected));
}

TEST_F(ContentTest, MasksASecretAndCopiesItsRealText)
{
    auto *content = show(options(contentMessage("secret", R"({"text":"hunter2"})")));
    auto *text = find<MessageText>("secret-text");
    // Twelve bullets for a secret of seven characters: the mask doesn't give away the length.
    EXPECT_EQ(text->text(), QString(12, QChar(0x2022)));
    // Copying works while the text is masked, and the clipboard gets the real text, not the
    // bullets.
    click(find("secret-copy"));
    EXPECT_EQ(m_platform.clipboard->copiedText, "hunter2");
    EXPECT_EQ(find<Button>("secret-copy")->label(), "已复制");
    click(find("secret-reveal"));
    EXPECT_EQ(text->text(), "hunter2");
    EXPECT_EQ(find<Button>("secret-reveal")->label(), "隐藏");
    click(find("secret-reveal"));
    EXPECT_EQ(text->text(), SecretMessageContent::kMask);
    // Hiding the text again doesn't reset the copy button; the two states are independent.
    EXPECT_EQ(find<Button>("secret-copy")->label(), "已复制");

    // A fresher record of the same message keeps what the reader did; another message starts masked.
    click(find("secret-reveal"));
    content->setOptions(options(contentMessage("secret", R"({"text":"hunter3"})")));
    settle();
    EXPECT_EQ(find<MessageText>("secret-text")->text(), "hunter3");
    // The new id is what resets the state: the text is masked again and the copy button returns to
    // its first label, although the widget is the same.
    content->setOptions(options(contentMessage("secret", R"({"text":"other"})", "m2")));
    settle();
    EXPECT_EQ(find<MessageText>("secret-text")->text(), SecretMessageContent::kMask);
    EXPECT_EQ(find<Button>("secret-copy")->label(), "复制");
}

TEST_F(ContentTest, ChangesInPlaceOnlyWhenTheBodyChanges)
{
    auto *content = show(options(contentMessage("markdown", R"({"text":"**a**"})")));
    auto *view = find<MarkdownView>("message-markdown");
    content->setOptions(options(contentMessage("markdown", R"({"text":"**a**"})")));
    settle();
    // The same pointer means the view was kept and not rebuilt for an equal body.
    EXPECT_EQ(find<MarkdownView>("message-markdown"), view);
    content->setOptions(options(contentMessage("text", R"({"text":"plain"})")));
    settle();
    EXPECT_FALSE(find("message-markdown"));
    EXPECT_EQ(content->accessibleName(), "plain");
}

TEST_F(ContentTest, ShowsVeryLongMarkdownAsItsPlainSource)
{
    const QString piece = "**粗** ";
    // The division rounds down, so one more piece always takes the source past the limit. A piece
    // has 6 characters: for a limit of 100 that would be 16 + 1 = 17 pieces, or 102 characters.
    const QString source = piece.repeated(MessageContent::kLongestMarkdown / piece.size() + 1);
    auto *content = show(options(
        MessageRecord(QJsonObject{{"id", "m1"}, {"kind", "markdown"}, {"body", QJsonObject{{"text", source}}}})));
    EXPECT_FALSE(find("message-markdown"));
    EXPECT_EQ(find<MessageText>("message-text")->text(), source);
    EXPECT_EQ(content->accessibleName(), source);
}

TEST_F(ContentTest, OpensMarkdownLinksThroughTheRow)
{
    QStringList links;
    // The raw string needs its own delimiter because the link's closing bracket is followed by a
    // quote, which would end a plain one early.
    auto options = this->options(contentMessage("markdown", R"json({"text":"[站点](https://example.com)"})json"));
    options.onOpenLink = [&](const QString &target) { links.append(target); };
    show(options);
    auto *view = find<MarkdownView>("message-markdown");
    // The link is the whole message, so a point just inside the left edge lands on its text.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(4, view->height() / 2));
    EXPECT_EQ(links, QStringList{"https://example.com"});
}

TEST_F(ContentTest, DrawsAPendingVoiceMessageFaded)
{
    QList<bool> taps;
    auto options = this->options(contentMessage("voice", R"({"file_id":"f","duration_ms":60000})"));
    options.pending = true;
    options.onVoiceTap = [&] { taps.append(true); };
    show(options);
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(find("message-voice")->graphicsEffect());
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->opacity(), MessageContent::kPendingVoiceOpacity);
    EXPECT_TRUE(shownTexts().contains("60″"));
    click(find("voice-play"));
    // Unlike a pending file or card button, a pending voice message still passes on its tap;
    // fading changes just its look.
    EXPECT_EQ(taps.size(), 1);
}

// The longer side becomes 240 and the other follows the ratio, but not below 80: 4000 by 3000
// gives 240 × 3000 / 4000 = 180, while 10000 by 10 would give 0.24 and is raised to 80. Small
// media are enlarged too, as 100 by 100 shows, and sizes of zero or less still yield a usable box.
TEST(MediaBox, ReservesSpaceFromTheAspectRatio)
{
    const std::tuple<qint64, qint64, QSize> cases[] = {
        {4000, 3000, {240, 180}}, {1080, 1920, {135, 240}}, {100, 100, {240, 240}}, {10000, 10, {240, 80}},
        {10, 10000, {80, 240}},   {0, 0, {240, 240}},       {-5, 300, {80, 240}},
    };
    for (const auto &[width, height, box] : cases)
        EXPECT_EQ(mediaBox(width, height), box) << width << "x" << height;

    MediaFrame frame(false, 4000, 3000, 0);
    // A narrower frame keeps the ratio, 120 × 3 / 4 = 90. A wider one stops growing at the box's
    // own height: 600 would give 450, but the answer stays 180.
    EXPECT_EQ(frame.heightForWidth(120), 90);
    EXPECT_EQ(frame.heightForWidth(600), 180);
}

} // namespace
} // namespace dravik::test
