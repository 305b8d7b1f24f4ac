// Renders message bodies of every kind, and a long Markdown message, to PNG files in the build folder's
// "gallery", at 100 and 200 percent, to be looked at.
#include "content_fixture.h"
#include "support/paths.h"
#include "support/wait.h"
#include "ui/kit/theme.h"

#include <QDir>
#include <QPixmap>

namespace dravik::test {
namespace {

// Stacks bodies in one window and paints that window to files. A test sets the window's size
// before adding, since the picture is exactly as large as the window and shows nothing beyond it.
class ContentGallery : public ContentTest {
protected:
    void save(const QString &name)
    {
        settle();
        QDir().mkpath(buildPath("gallery"));
        QWidget *widget = m_window.get();
        for (const qreal scale : {1.0, 2.0}) {
            // A window of 420 by 1180 becomes 840 by 2360 pixels at scale 2. With the device pixel
            // ratio set to match, the layout stays the same and only gains detail.
            QPixmap pixmap((QSizeF(widget->size()) * scale).toSize());
            pixmap.setDevicePixelRatio(scale);
            // A new pixmap holds undefined pixels until it is filled.
            pixmap.fill(theme::kSurface);
            widget->render(&pixmap);
            // QString::number() drops the empty fraction, so the names end in "@1x.png" and
            // "@2x.png".
            const QString path = buildPath("gallery/" + name + "@" + QString::number(scale) + "x.png");
            ASSERT_TRUE(pixmap.save(path)) << path.toStdString();
        }
    }

    void add(const QString &kind, const char *body, const QString &id = "m1")
    {
        // The local variable hides the method of the same name, so the call needs this.
        auto options = this->options(contentMessage(kind, body, id));
        options.onOpenAttachment = [](const MediaMessageBody &) {};
        options.onSaveAs = [] {};
        options.onCardAction = [](const CardMessageBody &, const CardActionRecord &) {};
        options.onOpenMergedForward = [] {};
        show(options);
    }
};

TEST_F(ContentGallery, Kinds)
{
    m_window->resize(420, 1180);
    // Tags, angle brackets and an ampersand in a plain text body show whether it is displayed
    // literally.
    add("text", R"({"text":"<b>x</b> 不是粗体，List<String> 照原样 & 显示。"})");
    add("image", R"({"file_id":"f","width":1600,"height":900,"caption":"周会的白板"})", "i1");
    add("video", R"({"file_id":"v","width":1080,"height":1920,"duration_ms":83000})", "v1");
    add("file", R"({"file_id":"f","name":"二〇二六年度预算（终版）.xlsx"})");
    add("voice", R"({"file_id":"f","duration_ms":7400})");
    add("secret", R"({"text":"hunter2"})", "s1");
    add("card",
        R"({"title":"请确认收到","status":"待确认","text":"下周一起使用新的报销流程。","actions":[{"id":"confirm","label":"确认收到","kind":"reply"},{"id":"more"}]})");
    // Five lines and five entries; the fifth line says that it will not be shown, so the picture
    // tells whether the preview stops after four.
    add("card",
        R"({"title":"群聊的聊天记录","text":"张三：方案已经发到群里\n李四：收到，我晚上看\n王五：明早十点评审\n赵六：好的\n钱七：第五行不会显示","merged_forward":{"version":1,"entries":[{},{},{},{},{}]}})");
    add("authorization_request", R"({"request_id":"r1"})");
    add("assignment_approval", R"({"assignment_id":""})");
    add("hologram", R"({})");
    save("chat-content");
}

TEST_F(ContentGallery, Markdown)
{
    m_window->resize(460, 900);
    // In the raw string each \n reaches the JSON parser as an escape and becomes a line break
    // there. The last paragraph adds an image pointing to a local file and a raw HTML tag, to see
    // what is drawn for them.
    add("markdown",
        R"json({"text":"# 本周进展\n\n**完成**了 *三项*，见 [看板](https://example.com/board)。行内 `code()` 与 ~~旧计划~~。\n\n- 登录改版\n- 消息搜索\n  1. 索引\n  2. 高亮\n\n> 引用：先做最要紧的。\n\n```\nint main() {\n    return 0;\n}\n```\n\n| 模块 | 状态 | 进度 |\n|:--|:-:|--:|\n| 登录 | 完成 | 100% |\n| 搜索 | 进行中 | 60% |\n\n---\n\n![示意图](file:///etc/hosts) <img src=\"x.png\"> 末尾。"})json");
    // A single character below the long message shows how a very short body is laid out.
    add("markdown", R"({"text":"短"})", "m2");
    save("chat-markdown");
}

} // namespace
} // namespace dravik::test
