// Messages on their way out. A message is queued in the account's store first, so it survives a restart and shows
// at once as sending, then flush() posts the queued rows in order, one at a time. A refused message keeps the
// service's refusal text and waits for retry(); any other failure ends the pass and leaves the rest queued for the
// next one. A flush asked for while one runs returns at once, and one more pass follows it, so a message queued or
// retried meanwhile is not stranded.
//
// A new row tells only the screens that show the outbox, through queued(): nothing else in the state has changed, so
// the other screens are spared the work and the paint of a published change while the message is on its way.
//
// AppState starts flush() when the event connection comes up, and calls reset() when the session is released.
#pragma once

#include "base/async.h"
#include "base/json.h"

#include <optional>

namespace dravik {

class AppState;
struct OutboxRow;
class SessionGuard;

class Outbox : public QObject {
    Q_OBJECT

public:
    explicit Outbox(AppState &state);

    // Queues the message with the given client id, or a new one, and starts a flush. The body is the kind's map.
    Task<> sendWithClientId(QString conversationId, QString kind, OrderedJson body,
                            std::optional<QString> clientMessageId = std::nullopt);
    // Returns at once when signed out or when a pass runs; in the latter case one more pass follows it.
    Task<> flush();
    // Clears the row's refusal and flushes; the message keeps its client id.
    Task<> retry(QString id);

    bool flushRunning() const { return m_flight.isRunning(); }
    void reset();

signals:
    // A row of the conversation was stored, in the session that is current.
    void queued(const QString &conversationId);

private:
    Task<> pass();
    // False when the pass must end.
    Task<bool> send(SessionGuard session, OutboxRow row);

    AppState &m_state;
    SingleFlight m_flight{SingleFlight::WhenBusy::RunOnceMore};
};

} // namespace dravik
