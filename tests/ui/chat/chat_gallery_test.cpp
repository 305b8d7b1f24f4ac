// Renders the conversation screen, with history, a long message and one on its way out, to PNG files in the build
// folder's "gallery", at 100 and 200 percent, to be looked at.
#include "chat_fixture.h"
#include "support/paths.h"
#include "ui/kit/text_field.h"

#include <QDir>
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
            QPixmap pixmap((QSizeF(m_window->size()) * scale).toSize());
            pixmap.setDevicePixelRatio(scale);
            m_window->render(&pixmap);
            const QString path = buildPath("gallery/" + name + "@" + QString::number(scale) + "x.png");
            ASSERT_TRUE(pixmap.save(path)) << path.toStdString();
        }
    }
};

TEST_F(ChatGallery, RendersTheScreen)
{
    seedMessages(6);
    postFromBob(
        "一条很长的消息，用来看看气泡怎样换行：今天下午三点在三楼会议室开项目例会，请大家带上本周的进度和下周的计划，"
        "会后把纪要发到群里。");
    server().faultRoute("POST", "/v1/conversations/{conversation}/messages", Fault::stall());
    openChat({720, 680});
    auto *input = m_window->findChild<TextArea *>("composer-field");
    input->input()->setFocus();
    QTest::keyClicks(input->input(), "on its way");
    QTest::keyClick(input->input(), Qt::Key_Return);
    waitUntil([this] { return rowTexts().contains("on its way"); });
    settle();

    save("chat-page");
    QTest::mouseClick(m_window->findChild<QWidget *>("history-toggle"), Qt::LeftButton);
    settle();
    save("chat-navigator");
}

} // namespace
} // namespace dravik::test
