/*
 * Plays both sides of a CloseExchange: the fixture itself is the window, and a handler on the
 * switchboard's application end is the application. Before the application has invoked "ready", a
 * close leads to a timed question; afterwards it becomes a "requestClose" call. Waits run on the
 * manual clock, so tests step through them exactly, while calls between the two ends need settling
 * before their effects are checked.
 */
#include "host/close_exchange.h"

#include "engine/application/engine_channels.h"
#include "engine/switchboard.h"
#include "support/manual_clock.h"
#include "support/wait.h"

#include <QJsonValue>

namespace dravik::test {
namespace {

using host::CloseExchange;
using host::kWindowChannel;

// The host's window as the exchange sees it, and the application's end of the channel.
class CloseExchangeTest : public testing::Test, protected CloseExchange::Window {
protected:
    void destroyWindow() override
    {
        ++destroyed;
        // Sampled at the moment of destruction, since afterwards the answer to "quit" would be
        // there in either order.
        quitAnsweredFirst = quitAnswer && quitAnswer->done();
    }

    bool hideToTray() override
    {
        // A refusal also clears the flag, so it tells the outcome of the latest attempt.
        hidden = trayAvailable;
        return trayAvailable;
    }

    void ask(const std::string &title, const std::string &question, std::function<void(bool)> answer) override
    {
        questions.push_back(title + ": " + question);
        // The question stays open until a test calls this.
        pendingAnswer = std::move(answer);
    }

    // What the application heard, after the calls on their way have arrived.
    QStringList heard()
    {
        // Without this, an empty list could mean only that a call had not arrived yet.
        settle();
        return requests;
    }

    ManualClock clock;
    engine::Switchboard switchboard;
    EngineChannels application{switchboard.application()};
    // Built after the switchboard whose host end it uses, and destroyed before it.
    CloseExchange exchange{switchboard.host(), *this};

    int destroyed = 0;
    bool trayAvailable = true;
    bool hidden = false;
    bool quitAnsweredFirst = false;
    std::optional<Task<QJsonValue>> quitAnswer;
    std::vector<std::string> questions;
    std::function<void(bool)> pendingAnswer;
    QStringList requests;

    void SetUp() override
    {
        application.setHandler(kWindowChannel, [this](QString method, QJsonValue) {
            requests << method;
            // Completed before its task is handed out, so the caller gets an empty answer without
            // delay.
            const Completer<QJsonValue> none;
            none.complete({});
            return none.task();
        });
    }
};

TEST_F(CloseExchangeTest, BeforeReadyACloseWaitsTenSecondsThenAsksOnce)
{
    exchange.close();
    clock.advance(9s);
    exchange.close();
    EXPECT_TRUE(questions.empty());

    // 9 s + 1 s reaches the first close's limit; had the close at 9 s restarted the wait, the
    // question would come at 19 s.
    clock.advance(1s);
    ASSERT_EQ(questions, std::vector<std::string>{"维岚: 维岚还在启动，现在退出吗？"});
    EXPECT_TRUE(clock.pending().isEmpty()) << "the second close started no timer of its own";

    // A close while the question is open starts no further wait.
    exchange.close();
    EXPECT_TRUE(clock.pending().isEmpty());

    // No keeps the window, and a later close waits again.
    pendingAnswer(false);
    EXPECT_EQ(destroyed, 0);
    exchange.close();
    clock.advance(10s);
    ASSERT_EQ(questions.size(), 2);
    pendingAnswer(true);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(heard().isEmpty());
}

TEST_F(CloseExchangeTest, ReadyDuringTheWaitHandsThatCloseToTheApplication)
{
    exchange.close();
    clock.advance(4s);
    wait(application.invoke(kWindowChannel, "ready"));

    EXPECT_EQ(heard(), QStringList{"requestClose"});
    // This moves to 14 s after the close, past the 10 s limit, so "ready" must have ended the
    // wait.
    clock.advance(10s);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(destroyed, 0);

    // From now on each close is the application's to decide, and the window stays.
    exchange.close();
    exchange.close();
    EXPECT_EQ(heard(), QStringList({"requestClose", "requestClose", "requestClose"}));
    EXPECT_TRUE(clock.pending().isEmpty());
    EXPECT_EQ(destroyed, 0);
}

TEST_F(CloseExchangeTest, AnswersTheApplicationsMethods)
{
    EXPECT_EQ(wait(application.invoke(kWindowChannel, "hideToTray")), QJsonValue(true));
    EXPECT_TRUE(hidden);

    trayAvailable = false;
    EXPECT_EQ(wait(application.invoke(kWindowChannel, "hideToTray")), QJsonValue(false));
    EXPECT_FALSE(hidden);

    failure<NotImplemented>(application.invoke(kWindowChannel, "maximize"));
    // An unknown method and a channel without a handler here fail alike.
    failure<NotImplemented>(application.invoke("com.quenlow.dravik/calls", "pushId"));

    quitAnswer = application.invoke(kWindowChannel, "quit");
    wait(*quitAnswer);
    // The window may go only after the answer has arrived, so let that happen before counting.
    settle();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(quitAnsweredFirst);
}

TEST_F(CloseExchangeTest, TheTrayMenusQuitDoesNotAskTheApplication)
{
    // Once ready, an ordinary close would reach the application, which gives the empty list below
    // its meaning.
    wait(application.invoke(kWindowChannel, "ready"));
    exchange.quitFromTray();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(heard().isEmpty());
}

} // namespace
} // namespace dravik::test
