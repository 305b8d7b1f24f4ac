/*
 * Keeps calls, tasks and push bindings in memory as the JSON objects that clients receive. A call
 * starts in ring() as "ringing" and moves on through act(), setState() or expireIfDue(); each
 * change is stored first and then logged as "call.updated" for both parties. Once a call is
 * accepted, mediaToken() signs a token for its room. One counter numbers calls, tasks and bindings
 * alike.
 */
#include "support/service/activity.h"

#include "base/time.h"
#include "support/service/domain_refusal.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace dravik::standin {

// Builds a JSON Web Token: header and claims, each in unpadded URL-form Base64 and joined by a
// dot, then the HMAC-SHA256 of that text as the third part. The signature covers the encoded text,
// so the exact bytes that were signed must be sent.
QString signMediaToken(const QByteArray &secret, const QString &memberId, const QString &room)
{
    const auto encode = [](const QByteArray &bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    const QJsonObject claims{{"sub", memberId}, {"video", QJsonObject{{"room", room}, {"roomJoin", true}}}};
    const auto signedPart =
        encode(R"({"alg":"HS256","typ":"JWT"})") + "." + encode(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const auto signature = QMessageAuthenticationCode::hash(signedPart, secret, QCryptographicHash::Sha256);
    return QString::fromLatin1(signedPart + "." + encode(signature));
}

Activity::Activity(Conversations &conversations, EventLog &events)
    : m_conversations(conversations)
    , m_events(events)
{
}

QString Activity::ring(const QString &conversationId, const QString &callerId, const QString &calleeId,
                       const QString &mode, Duration ringFor, QString id)
{
    // Both checks come before anything is stored, so a refusal leaves no call and uses up no
    // number.
    m_conversations.requireMember(conversationId, callerId);
    m_conversations.requireMember(conversationId, calleeId);
    // The counter is shared: after "call-1" the next task without an id becomes "task-2". A caller
    // that brings its own id must pick a fresh one, as each ring adds an entry to m_callOrder.
    if (id.isEmpty())
        id = "call-" + QString::number(++m_lastId);
    // The clock is read once, so the two times lie exactly ringFor apart: 12:00:00 and 12:00:45 by
    // default.
    const auto started = now();
    const QJsonObject call{
        {"id", id},
        {"conversation_id", conversationId},
        {"caller_id", callerId},
        {"callee_id", calleeId},
        {"mode", mode},
        {"state", "ringing"},
        {"created_at", formatTime(started)},
        {"expires_at", formatTime(started.addMSecs(ringFor.count()))},
        {"accepted_at", QJsonValue::Null},
    };
    m_calls.insert(id, call);
    m_callOrder.append(id);
    tellParties(call);
    return id;
}

// Picks the next state from the action, the member's role and the present state. It does not look
// at expires_at, so a late ring can still be accepted until expireIfDue() has marked it missed.
QJsonObject Activity::act(const QString &callId, const QString &memberId, const QString &action)
{
    auto call = this->call(callId);
    const auto state = call.value("state").toString();
    const bool isCaller = call.value("caller_id").toString() == memberId;
    const bool isCallee = call.value("callee_id").toString() == memberId;
    if (!isCaller && !isCallee)
        throw DomainRefusal::forbidden("不是此通话的成员");

    // The order of the branches decides the refusal: unknown actions are caught before the last
    // branch, which is left with known actions at the wrong time or by the wrong party. A caller
    // who sends "accept" while it rings gets the conflict, as does a callee who accepts twice.
    QString next;
    if (action == "accept" && isCallee && state == "ringing")
        next = "accepted";
    else if (action == "reject" && isCallee && state == "ringing")
        next = "rejected";
    else if (action == "cancel" && isCaller && state == "ringing")
        next = "cancelled";
    else if ((action == "hangup" || action == "end") && (state == "ringing" || state == "accepted"))
        next = "ended";
    else if (action != "accept" && action != "reject" && action != "cancel" && action != "hangup" && action != "end")
        throw DomainRefusal::badRequest("未知的通话操作");
    else
        throw DomainRefusal::conflict("call_state", "通话状态已变化");

    if (next == "accepted")
        call.insert("accepted_at", formatTime(now()));
    call.insert("state", next);
    // The call above is a copy, so the change counts only once it is put back.
    m_calls.insert(callId, call);
    tellParties(call);
    return call;
}

// Does not check the step from the old state, and leaves accepted_at as it was even for
// "accepted".
QJsonObject Activity::setState(const QString &callId, const QString &state)
{
    auto call = this->call(callId);
    call.insert("state", state);
    m_calls.insert(callId, call);
    tellParties(call);
    return call;
}

void Activity::expireIfDue(const QString &callId)
{
    const auto found = m_calls.find(callId);
    // Unknown calls and calls no longer ringing are passed over without a refusal.
    if (found == m_calls.end() || found->value("state").toString() != "ringing")
        return;
    const auto expires = parseTime(found->value("expires_at").toString());
    if (expires && *expires < now())
        setState(callId, "missed");
}

void Activity::setMediaServer(const QString &url, const QByteArray &secret)
{
    m_mediaUrl = url;
    m_mediaSecret = secret;
}

QJsonObject Activity::mediaToken(const QString &callId, const QString &memberId)
{
    const auto call = this->call(callId);
    if (call.value("state").toString() != "accepted")
        throw DomainRefusal::conflict("call_state", "通话尚未接通");
    const bool video = call.value("mode").toString() == "video";
    // The call's id names the room, so both parties meet in the same one. Any mode other than
    // "video" counts as audio.
    return {
        {"url", m_mediaUrl},
        {"token", signMediaToken(m_mediaSecret, memberId, callId)},
        {"mode", video ? "video" : "audio"},
        {"video_output", video},
        {"peer_video_input", video},
    };
}

QJsonObject Activity::call(const QString &callId) const
{
    const auto found = m_calls.find(callId);
    if (found == m_calls.end())
        throw DomainRefusal::notFound("通话不存在");
    return *found;
}

QList<QJsonObject> Activity::callsOf(const QString &memberId) const
{
    QList<QJsonObject> calls;
    // The hash has no order of its own; m_callOrder gives the calls oldest first.
    for (const auto &callId : m_callOrder) {
        const auto &call = m_calls[callId];
        if (call.value("caller_id").toString() == memberId || call.value("callee_id").toString() == memberId)
            calls.append(call);
    }
    return calls;
}

QString Activity::addTask(const QString &organizationId, QJsonObject task)
{
    // An id that is not a string, such as the number 7, is replaced as well.
    if (!task.value("id").isString())
        task.insert("id", "task-" + QString::number(++m_lastId));
    m_tasks[organizationId].append(task);
    return task.value("id").toString();
}

QList<QJsonObject> Activity::tasks(const QString &organizationId) const
{
    return m_tasks.value(organizationId);
}

QJsonObject Activity::pushBinding(const QString &memberId) const
{
    return m_pushBindings.value(memberId);
}

QJsonObject Activity::bindPush(const QString &memberId, const QString &provider, const QString &pushId)
{
    const QJsonObject binding{
        {"binding_id", "push-" + QString::number(++m_lastId)},
        {"provider", provider},
        {"push_id", pushId},
    };
    // A member has one binding; binding again replaces it under a new binding_id.
    m_pushBindings.insert(memberId, binding);
    return binding;
}

void Activity::tellParties(const QJsonObject &call)
{
    const auto conversationId = call.value("conversation_id").toString();
    for (const auto *party : {"caller_id", "callee_id"})
        m_events.append(call.value(QLatin1StringView(party)).toString(), "call.updated", call, conversationId);
}

} // namespace dravik::standin
