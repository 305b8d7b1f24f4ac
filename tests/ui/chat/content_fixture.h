// Builds message bodies for the content tests, shows them in a themed window and clicks them.
#pragma once

#include "base/json.h"
#include "support/test_platform.h"
#include "ui/chat/message_content.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace dravik::test {

MessageRecord contentMessage(const QString &kind, const char *body, const QString &id = "m1");

class ContentTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    // Shows the content alone in the window, at the width a chat column gives it.
    MessageContent *show(MessageContentOptions options);
    MessageContentOptions options(const MessageRecord &message) const;

    template <class T = QWidget>
    T *find(const QString &name) const
    {
        return m_window->findChild<T *>(name);
    }
    // The texts of the visible labels and buttons, in layout order.
    QStringList shownTexts() const;
    static void click(QWidget *widget);

    TestPlatform m_platform;
    std::unique_ptr<QWidget> m_window;
};

} // namespace dravik::test
