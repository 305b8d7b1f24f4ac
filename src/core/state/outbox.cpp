#include "core/state/outbox.h"

#include "base/ids.h"
#include "base/record.h"
#include "core/api/api.h"
#include "core/records/message_record.h"
#include "core/state/app_state.h"
#include "core/state/session_guard.h"
#include "core/store/local_store.h"

namespace dravik {
namespace {

// What the outbox holds of a message: its client id, kind and body, in that order.
class QueuedMessage : public Record {
public:
    using Record::Record;

    QString clientMessageId() const { return text("client_message_id"); }
    QString kind() const { return text("kind"); }
    QJsonObject body() const { return value("body").toObject(); }
};

// The queued message as it goes to the service. The outbox wrote the text itself, compact and in the order above,
// so the body is the rest of the text after its key: it goes out byte for byte as it was stored. A quote inside a
// JSON text is always escaped, so the key cannot be found inside the values before it.
OrderedJson resent(const QByteArray &payload)
{
    static const QByteArray kBodyKey = R"(,"body":)";
    const QueuedMessage queued(json::parseObject(payload));
    const auto bodyStart = payload.indexOf(kBodyKey);
    const auto body = bodyStart < 0 ? JsonText(queued.body())
                                    : JsonText::verbatim(payload.sliced(bodyStart + kBodyKey.size()).chopped(1));
    return OrderedJson{{"client_message_id", queued.clientMessageId()}, {"kind", queued.kind()}, {"body", body}};
}

} // namespace

Outbox::Outbox(AppState &state)
    : m_state(state)
{
}

Task<> Outbox::sendWithClientId(QString conversationId, QString kind, OrderedJson body,
                                std::optional<QString> clientMessageId)
{
    if (m_state.isConversationDeleted(conversationId))
        throw StateError("会话已删除");
    // A row that names no conversation could never be sent, and would end every pass: it is refused here.
    ApiPath("conversations") / conversationId;
    const auto session = m_state.guard(SessionGuard::StoreCheck | SessionGuard::GenerationCheck);
    requireStore(session.storePointer());

    const OrderedJson message{
        {"client_message_id", clientMessageId.value_or(newUuid())},
        {"kind", kind},
        {"body", body},
    };
    co_await session.store().enqueue(conversationId, message.bytes());
    if (!session.current())
        co_return;
    emit queued(conversationId);
    // Once queued, the message is the outbox's: a pass that fails (say, a refusal the disk can't record) leaves the
    // row for the next pass, and the send must not look failed, or its text would go back to be sent twice.
    try {
        co_await flush();
    } catch (const std::exception &) {
    }
}

Task<> Outbox::flush()
{
    if (!m_state.api() || !m_state.store())
        co_return;
    co_await m_flight.run([this] { return pass(); });
}

Task<> Outbox::retry(QString id)
{
    const auto store = requireStore(m_state.store());
    co_await store->markError(id, std::nullopt);
    co_await flush();
}

void Outbox::reset()
{
    m_flight.reset();
}

Task<> Outbox::pass()
{
    const auto session = m_state.guard();
    if (!session.hasSession())
        co_return;
    const auto publish = finally(this, [this, session] {
        if (session.current())
            m_state.publish();
    });

    // The pass sends what was queued when it started; what comes later goes with the pass that follows.
    const auto rows = co_await session.store().pending();
    for (const auto &row : rows) {
        if (!session.current())
            co_return;
        if (m_state.isConversationDeleted(row.conversationId) || row.error)
            continue;
        if (!co_await send(session, row))
            co_return;
    }
}

Task<bool> Outbox::send(SessionGuard session, OutboxRow row)
{
    const auto payload = row.payload;
    // Only a refusal marks the row; any other failure, such as the network being down, ends the pass and leaves
    // the row queued for the next one.
    std::optional<QString> refusal;
    try {
        MessageRecord message(co_await session.api().request(
            "POST", ApiPath("conversations") / row.conversationId / "messages", resent(payload)));
        if (!session.current())
            co_return false;
        if (message.localOnly())
            message = message.withLocalBody(QueuedMessage(json::parseObject(payload)).body());
        co_await session.store().saveMessages({message});
        if (!session.current())
            co_return false;
        m_state.rememberMessage(message);
        co_return true;
    } catch (const ApiException &error) {
        refusal = error.message();
    } catch (const std::exception &) {
        co_return false;
    }

    if (!session.current())
        co_return false;
    co_await session.store().markError(row.id, refusal);
    co_return true;
}

} // namespace dravik
