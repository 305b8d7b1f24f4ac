// Renders the conversation screen, with history, a long message and one on its way out, and a message far longer than
// a screen at its start and its end, to PNG files in the build folder's "gallery", at 100 and 200 percent, to be
// looked at.
#include "chat_fixture.h"
#include "support/paths.h"
#include "support/pictures.h"
#include "ui/chat/long_text.h"
#include "ui/chat/media_message_preview.h"
#include "ui/chat/message_text.h"
#include "ui/kit/text_field.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTest>

namespace dravik::test {
namespace {

using standin::Fault;

class ChatGallery : public ChatFixture {
protected:
    void save(const QString &name)
    {
        QDir().mkpath(buildPath("gallery"));
        for (const qreal scale : {1.0, 2.0}) {
            // In device pixels the pixmap has the window's size times the scale, and the ratio set
            // next maps it back to logical size: 720 by 680 gives 1440 by 1360 pixels at scale 2,
            // in the same layout.
            QPixmap pixmap((QSizeF(m_window->size()) * scale).toSize());
            pixmap.setDevicePixelRatio(scale);
            m_window->render(&pixmap);
            const QString path = buildPath("gallery/" + name + "@" + QString::number(scale) + "x.png");
            ASSERT_TRUE(pixmap.save(path)) << path.toStdString();
        }
    }

    // A picture message of bob's whose preview the service holds.
    void postPicture()
    {
        QImage image(400, 300, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, image.width(), image.height());
        gradient.setColorAt(0, QColor(0x2E, 0x86, 0xDE));
        gradient.setColorAt(1, QColor(0xF3, 0x9C, 0x12));
        painter.fillRect(image.rect(), gradient);
        // Ended by hand, as the painter would otherwise still be active on the image while it is
        // encoded.
        painter.end();
        const QByteArray bytes = encoded(image);
        m_service.files().put("picture", 1, bytes, {{"conversation_id", m_directId}});
        m_service.history().addFile("picture", 1, "preview", bytes);
        domain().conversations().post(m_directId, m_bobId, "image",
                                      {{"file_id", "picture"}, {"file_version", 1}, {"width", 400}, {"height", 300}});
    }
};

TEST_F(ChatGallery, RendersTheScreen)
{
    seedMessages(6);
    postFromBob(
        "一条很长的消息，用来看看气泡怎样换行：今天下午三点在三楼会议室开项目例会，请大家带上本周的进度和下周的计划，"
        "会后把纪要发到群里。");
    postPicture();
    // The message typed below gets no answer, so its row is still on its way when the pictures are
    // taken.
    server().faultRoute("POST", "/v1/conversations/{conversation}/messages", Fault::stall());
    openChat({720, 680});
    auto *input = m_window->findChild<TextArea *>("composer-field");
    input->input()->setFocus();
    QTest::keyClicks(input->input(), "on its way");
    QTest::keyClick(input->input(), Qt::Key_Return);
    waitUntil([this] { return rowTexts().contains("on its way"); });
    // The preview is looked up on each try, as its row may not be there yet, and a null picture
    // means that its bytes have not arrived.
    waitUntil([this] {
        const auto *preview = m_window->findChild<MediaMessagePreview *>();
        return preview && !preview->picture().isNull();
    });
    settle();

    save("chat-page");
    QTest::mouseClick(m_window->findChild<QWidget *>("history-toggle"), Qt::LeftButton);
    settle();
    save("chat-navigator");
}

TEST_F(ChatGallery, RendersAMessageLongerThanTheScreen)
{
    seedMessages(2);
    QString text;
    // The size is checked before each paragraph is added, so the text ends past the limit by one
    // paragraph at most. One arg() call fills both places of %1.
    for (int line = 1; text.size() <= LongText::kLongestLaidOutAtOnce; ++line)
        text +=
            QString("第 %1 段：会议纪要 👍 下周一前把 report-%1.xlsx 发给我，谢谢！数据口径以华东区为准。\n").arg(line);
    text += "完。";
    postFromBob(text);
    postFromBob("收到");
    openChat({720, 680});
    waitUntil([this] { return state().syncConnected(); });
    waitUntilLaidOut(text);
    save("chat-long-message-end");
    list().scrollToRow(rowWithText(text).messageId());
    settle();
    save("chat-long-message-start");
}

} // namespace
} // namespace dravik::test
