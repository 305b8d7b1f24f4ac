/*
 * Builds message records from JSON and shows their content in a themed window that is made anew
 * for each test. SetUp() lays out the window with a stretch at its end, and show() places each
 * content before that stretch, so several calls stack from the top down. Tests then read the
 * visible texts or click a widget.
 */
#include "content_fixture.h"

#include "support/wait.h"
#include "ui/chat/message_text.h"
#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

namespace dravik::test {

namespace {

constexpr QSize kWindowSize{420, 480};

} // namespace

MessageRecord contentMessage(const QString &kind, const char *body, const QString &id)
{
    QJsonObject message{{"id", id}, {"kind", kind}, {"seq", 1}};
    // A null body leaves the key out altogether, which is not the same as passing an empty object.
    if (body)
        message.insert("body", json::parse(QByteArray(body)));
    return MessageRecord(message);
}

void ContentTest::SetUpTestSuite()
{
    static bool themed = false;
    // GoogleTest calls this once for each suite built on the class; the static flag keeps the
    // theme to one application per process.
    if (!std::exchange(themed, true))
        theme::apply(*qApp);
}

void ContentTest::SetUp()
{
    m_window = std::make_unique<QWidget>();
    m_window->setAutoFillBackground(true);
    QPalette colors = m_window->palette();
    colors.setColor(QPalette::Window, theme::kSurface);
    m_window->setPalette(colors);
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(theme::kGapLarge, theme::kGapLarge, theme::kGapLarge, theme::kGapLarge);
    layout->addStretch();
    m_window->resize(kWindowSize);
    m_window->show();
}

MessageContentOptions ContentTest::options(const MessageRecord &message) const
{
    return {.conversationId = "c1", .message = message, .clipboard = m_platform.clipboard};
}

MessageContent *ContentTest::show(MessageContentOptions options)
{
    auto *content = new MessageContent(std::move(options));
    auto *layout = static_cast<QVBoxLayout *>(m_window->layout());
    // The last item is the stretch, so the index before it is count - 1: 0 for the first content,
    // 1 for the second.
    layout->insertWidget(layout->count() - 1, content);
    settle();
    return content;
}

QStringList ContentTest::shownTexts() const
{
    QStringList texts;
    for (auto *widget : m_window->findChildren<QWidget *>()) {
        // Visibility is asked relative to the window, so a widget inside a hidden parent is
        // skipped too.
        if (!widget->isVisibleTo(m_window.get()))
            continue;
        if (auto *label = qobject_cast<Label *>(widget))
            texts.append(label->text());
        else if (auto *text = qobject_cast<MessageText *>(widget))
            texts.append(text->text());
        else if (auto *button = qobject_cast<Button *>(widget))
            texts.append(button->label());
    }
    return texts;
}

void ContentTest::click(QWidget *widget)
{
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    settle();
}

} // namespace dravik::test
