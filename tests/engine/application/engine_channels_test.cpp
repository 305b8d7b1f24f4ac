/*
 * Sends calls from one end of a switchboard to the other and checks what comes back. The caller
 * invokes a method on a channel, the answerer's handler for that channel returns a task, and that
 * task's value or error settles the caller's own. A handler doesn't run inside invoke(), so the
 * tests wait or settle before they look at a result.
 */
#include "engine/application/engine_channels.h"

#include "base/async.h"
#include "base/json.h"
#include "engine/switchboard.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QJsonObject>

namespace dravik::test {
namespace {

constexpr char kChannel[] = "com.example/test";

// Both ends of the engine's channels, each as the application sees its own.
class EngineChannelsTest : public testing::Test {
protected:
    engine::Switchboard switchboard;
    EngineChannels caller{switchboard.application()};
    EngineChannels answerer{switchboard.host()};
};

TEST_F(EngineChannelsTest, ValuesCrossUnchanged)
{
    QList<QJsonValue> received;
    answerer.setHandler(kChannel, [&received](QString, QJsonValue argument) {
        received << argument;
        return ready(argument);
    });
    // 9007199254740991 is 2^53 - 1, the end of the range in which a double holds each whole number
    // exactly.
    const QJsonValue values[] = {
        QJsonValue(),
        true,
        12.5,
        qint64(9'007'199'254'740'991),
        "维岚 \"<b>\"\n",
        QJsonArray{1, "二", QJsonValue()},
        QJsonObject{{"z", 1}, {"a", QJsonObject{{"b", false}}}},
    };
    for (const auto &value : values) {
        SCOPED_TRACE(json::write(value).toStdString());
        EXPECT_EQ(wait(caller.invoke(kChannel, "echo", value)), value);
        // Checked apart from the answer, so that a change made on the way there and undone on the
        // way back would still show.
        EXPECT_EQ(received.last(), value);
    }
}

TEST_F(EngineChannelsTest, FailuresCrossAsTheirKind)
{
    failure<NotImplemented>(caller.invoke(kChannel, "anything"));

    answerer.setHandler(kChannel, [](QString method, QJsonValue) -> Task<QJsonValue> {
        if (method == "refuse")
            throw NotImplemented(method);
        throw FileError("磁盘已满");
    });
    failure<NotImplemented>(caller.invoke(kChannel, "refuse"));
    EXPECT_EQ(failure<StateError>(caller.invoke(kChannel, "write")).message(), "磁盘已满");

    // An empty handler takes the earlier one away, so the call ends as it did before any was set.
    answerer.setHandler(kChannel, {});
    failure<NotImplemented>(caller.invoke(kChannel, "write"));
}

TEST_F(EngineChannelsTest, ACallArrivesOnALaterTurnAndItsAnswerWhenReady)
{
    // The handler's copy shares its state with this completer, so completing it below settles the
    // task already handed out.
    const Completer<QJsonValue> later;
    QStringList heard;
    answerer.setHandler(kChannel, [&heard, later](QString method, QJsonValue) {
        heard << method;
        return later.task();
    });
    const auto call = caller.invoke(kChannel, "slow");
    EXPECT_TRUE(heard.isEmpty());
    settle();
    EXPECT_EQ(heard, QStringList{"slow"});
    EXPECT_FALSE(call.done());

    later.complete("done");
    EXPECT_EQ(wait(call), QJsonValue("done"));
}

TEST_F(EngineChannelsTest, ACallStillOnItsWayWhenTheBoardClosesIsNotImplemented)
{
    answerer.setHandler(kChannel, [](QString, QJsonValue) { return ready(QJsonValue(1)); });
    const auto call = caller.invoke(kChannel, "late");
    // The handler would answer 1, but the board closes before the event loop has turned, so the
    // call fails instead of staying pending.
    switchboard.close();
    failure<NotImplemented>(call);
}

} // namespace
} // namespace dravik::test
