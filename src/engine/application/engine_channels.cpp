/*
 * Bridges the application's awaitable channel calls and the engine's callback-style messenger.
 * Outgoing, invoke() writes the argument as text and hands over a callback that settles a
 * Completer, whose task the caller awaits. Incoming, the callback installed by setHandler() starts
 * a coroutine that awaits the handler and sends its value or error through the reply.
 * NotImplemented keeps its kind in both directions, while other standard exceptions cross as a
 * message only.
 */
#include "engine/application/engine_channels.h"

#include "base/json.h"

namespace dravik {
namespace {

// Null, or nothing at all, crosses as no value.
std::string encode(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return {};
    return json::write(value).toStdString();
}

QJsonValue decode(const std::string &text)
{
    // Mirrors encode(): empty text becomes a null value and never reaches the parser, so an
    // undefined value arrives as null.
    if (text.empty())
        return {};
    return json::parse(QByteArray::fromStdString(text));
}

void settle(const Completer<QJsonValue> &answer, const QString &method, const engine::MethodResult &result)
{
    using Kind = engine::MethodResult::Kind;
    try {
        switch (result.kind) {
        case Kind::Success:
            answer.complete(decode(result.value));
            break;
        case Kind::NotImplemented:
            answer.fail(NotImplemented(method));
            break;
        case Kind::Failure:
            answer.fail(StateError(QString::fromStdString(result.message)));
            break;
        }
    } catch (const std::exception &) {
        // An exception from decode() reaches the awaiting caller this way instead of escaping into
        // the messenger's callback.
        answer.fail(std::current_exception());
    }
}

// The parameters are taken by value because the coroutine can outlive the messenger callback that
// started it.
Task<> answerCall(Channels::Handler handler, QString method, std::string argument, engine::Reply reply)
{
    using engine::MethodResult;
    try {
        const auto value = co_await handler(method, decode(argument));
        reply(MethodResult::success(encode(value)));
    } catch (const NotImplemented &) {
        reply(MethodResult::notImplemented());
    } catch (const std::exception &error) {
        reply(MethodResult::failure(errorText(error).toStdString()));
    }
}

} // namespace

EngineChannels::EngineChannels(engine::Messenger &messenger)
    : m_messenger(messenger)
{
}

Task<QJsonValue> EngineChannels::invoke(const QString &channel, const QString &method, const QJsonValue &argument)
{
    // The callback holds its own copy, since this function returns before the reply comes.
    const Completer<QJsonValue> answer;
    m_messenger.invoke(channel.toStdString(), method.toStdString(), encode(argument),
                       [answer, method](const engine::MethodResult &result) { settle(answer, method, result); });
    return answer.task();
}

void EngineChannels::setHandler(const QString &channel, Handler handler)
{
    // The lambda below would make a non-empty MethodHandler even around an empty handler, so
    // removal has to be passed on explicitly.
    if (!handler) {
        m_messenger.setHandler(channel.toStdString(), {});
        return;
    }
    m_messenger.setHandler(channel.toStdString(),
                           [handler](const std::string &method, const std::string &argument, engine::Reply reply) {
                               answerCall(handler, QString::fromStdString(method), argument, std::move(reply));
                           });
}

} // namespace dravik
