// The real program against the stand-in service, driven by real input on its own desktop: a person signs in, opens
// a conversation, writes to an agent and reads the answer; then, with the service out of reach, a message waits as
// sending and goes out once when the connection is back.
#include "screen_reader.h"
#include "support/desktop.h"
#include "support/paths.h"
#include "support/program_profile.h"
#include "support/service/agent_replies.h"
#include "support/service/stand_in_service.h"
#include "support/wait.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

using standin::Fault;

constexpr auto kPassword = "e2e-password";
constexpr auto kAnswerPrefix = "收到：";
constexpr int kProcessLimitMs = 30'000;

class ConversationEndToEnd : public testing::Test {
protected:
    ConversationEndToEnd()
    {
        auto &directory = service.domain().directory();
        const QString organization = directory.addOrganization("维岚科技", "weilan");
        aliceId = directory.addMember({.organizationId = organization,
                                       .username = "alice",
                                       .password = kPassword,
                                       .displayName = "林晓",
                                       .role = "admin"});
        agentId = directory.addMember({.organizationId = organization, .kind = "agent", .displayName = "小维"});
        conversationId = service.domain().conversations().addDirect(aliceId, agentId);
        replies.answerAs(agentId, {{"text", QString(kAnswerPrefix) + "{question}"}});
    }

    ~ConversationEndToEnd() override
    {
        program.terminate();
        program.waitForFinished(kProcessLimitMs);
    }

    // Starts the program in a home of its own and returns its window once it shows.
    QString start()
    {
        auto environment = programEnvironment(profile, service.server().caFile());
        // Screen readers are served whether or not one has announced itself.
        environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(buildPath("dravik"));
        QString window;
        waitUntil([&] {
            window = xdotool({"search", "--onlyvisible", "--name", "^维岚$"}).section('\n', 0, 0);
            return !window.isEmpty();
        });
        xdotool({"windowactivate", "--sync", window});
        return window;
    }

    AccessibleElement shown(const QString &name, const QString &role = {})
    {
        std::optional<AccessibleElement> found;
        waitUntil([&] { return (found = reader.findNamed(name, role)).has_value(); });
        return *found;
    }

    static void clickOn(const AccessibleElement &element)
    {
        const QPoint centre = element.extents.center();
        xdotool({"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
    }

    static void type(const QString &text) { xdotool({"type", "--delay", "20", text}); }
    static void press(const QString &key) { xdotool({"key", key}); }

    QList<QJsonObject> messagesWith(const QString &text)
    {
        QList<QJsonObject> found;
        for (const auto &message : service.domain().conversations().messages(conversationId)) {
            if (message.value("body").toObject().value("text").toString() == text)
                found.append(message);
        }
        return found;
    }

    qsizetype posts()
    {
        return service.server().logged("POST", "/v1/conversations/" + conversationId.toUtf8() + "/messages").size();
    }

    standin::StandInService service;
    standin::AgentReplies replies{service.domain()};
    QString aliceId;
    QString agentId;
    QString conversationId;
    QTemporaryDir profile;
    QProcess program;
    ScreenReader reader{"dravik"};
};

TEST_F(ConversationEndToEnd, SignsInSendsReadsTheAnswerAndSendsOnceWhenBackOnline)
{
    start();

    // Sign in by keyboard: each field's Enter moves on, the password's signs in.
    shown("服务地址");
    type(service.address());
    press("Return");
    type("weilan");
    press("Return");
    type("alice");
    press("Return");
    type(kPassword);
    press("Return");

    clickOn(shown("小维", "list item"));
    clickOn(shown("消息", "text"));
    type("hello agent");
    press("Return");
    waitUntil([&] { return messagesWith("hello agent").size() == 1; });
    waitUntil([&] { return reader.showsText(QString(kAnswerPrefix) + "hello agent"); });

    // Out of reach: writes are refused and the event connection can't come back.
    service.server().faultRoute("POST", "/v1/conversations/{conversation}/messages", Fault::refuse());
    service.server().faultRoute("GET", "/v1/events/ws", Fault::refuse());
    service.server().dropSockets("/v1/events/ws");
    shown("正在重连 · 消息已保存在本机");
    const qsizetype before = posts();
    clickOn(shown("消息", "text"));
    type("while offline");
    press("Return");
    waitUntil([&] { return posts() > before; });
    shown("发送中 · 点击重试");
    EXPECT_TRUE(messagesWith("while offline").isEmpty());

    // Back online, the event connection returns and the waiting message goes out once.
    const qsizetype refused = posts();
    service.server().clearFaults();
    waitUntil([&] { return messagesWith("while offline").size() == 1; });
    waitUntil([&] { return !reader.showsText("发送中 · 点击重试"); });
    waitUntil([&] { return reader.showsText(QString(kAnswerPrefix) + "while offline"); });
    EXPECT_EQ(posts() - refused, 1);
    EXPECT_EQ(messagesWith("while offline").size(), 1);
    EXPECT_EQ(messagesWith("hello agent").size(), 1);
}

} // namespace
} // namespace dravik::test
