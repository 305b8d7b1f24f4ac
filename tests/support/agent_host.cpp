/*
 * Plays the agent's side of sealed input by handing each cryptographic step to a short-lived Node
 * process. Every step goes through run() as one JSON request on standard input, answered by one
 * JSON object on standard output. The constructor fetches the keys first, because signing, opening
 * and the public keys in the forms all draw on them. Nothing stays in Node between calls, so each
 * request carries the keys it needs.
 */
#include "support/agent_host.h"

#include "base/clock.h"
#include "support/paths.h"

#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace dravik::test {

namespace {

constexpr int kNodeTimeoutMs = 30'000;
constexpr qint64 kFormLifetimeSeconds = 600;

} // namespace

AgentHost::AgentHost()
{
    const QJsonObject keys = run({{"command", "keys"}});
    m_sealing = keys.value("sealing").toObject();
    m_signing = keys.value("signing").toObject();
}

QJsonObject AgentHost::sign(const QJsonObject &form) const
{
    return run({{"command", "sign"}, {"form", form}, {"signing", m_signing}});
}

QJsonObject AgentHost::credentialForm(const QString &schema, const QString &id, const QString &conversationId,
                                      const QString &ownerId) const
{
    const QJsonObject form{
        {"id", id},
        {"protocol_version", 2},
        {"org_id", "org-1"},
        {"agent_id", "agent-1"},
        {"owner_id", ownerId},
        {"host_id", "host-维岚-1"},
        {"key_version", 3},
        {"authorization_session_id", "session-1"},
        {"authorization_request_id", "request-1"},
        {"invocation_id", "invocation-1"},
        {"operation_digest", QString(64, 'a')},
        {"conversation_id", conversationId},
        {"connection_id", "connection-1"},
        {"credential_version", 1},
        {"schema", schema},
        {"title", "登录网站"},
        {"target", "https://mail.example.com"},
        {"purpose", "读取本周的邮件"},
        {"public_key", sealingKey()},
        {"expires_unix", now().toSecsSinceEpoch() + kFormLifetimeSeconds},
        {"broker_verified", true},
        {"state", "pending"},
    };
    // Signing comes last, over the complete form. A test that changes a field afterwards has to
    // call sign() again if the signature is to cover the change.
    return sign(form);
}

QJsonObject AgentHost::secureInputRequest(const QString &id, const QString &conversationId) const
{
    // Unlike a credential form, this request carries no signature and no expiry, and its protocol
    // version is 1 instead of 2.
    return {{"id", id},
            {"conversation_id", conversationId},
            {"broker_verified", true},
            {"state", "pending"},
            {"title", "数据库口令"},
            {"purpose", "连接报表数据库"},
            {"target", "reports.example.com"},
            {"public_key", sealingKey()},
            {"protocol_version", 1}};
}

QString AgentHost::openCredential(const QJsonObject &sealed, const QJsonObject &form) const
{
    return run({{"command", "open"}, {"sealed", sealed}, {"sealing", m_sealing}, {"form", form}})
        .value("plaintext")
        .toString();
}

QString AgentHost::openSecureInput(const QJsonObject &sealed, const QJsonObject &request) const
{
    // The context goes under "request" here and under "form" in openCredential(). A reply without
    // a plaintext becomes an empty string in both.
    return run({{"command", "open"}, {"sealed", sealed}, {"sealing", m_sealing}, {"request", request}})
        .value("plaintext")
        .toString();
}

QJsonObject AgentHost::run(const QJsonObject &request)
{
    QProcess node;
    node.start("node", {sourcePath("tests/support/agent_host.mjs")});
    node.write(QJsonDocument(request).toJson(QJsonDocument::Compact));
    // Closing the channel marks the end of the request, so the script can read its input to the
    // end.
    node.closeWriteChannel();
    // This blocks without running the caller's event loop, for at most 30 seconds.
    const bool finished = node.waitForFinished(kNodeTimeoutMs);
    const QByteArray errors = node.readAllStandardError();
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. The test
    // therefore goes on after a failure, and output that is not a JSON object comes back as an
    // empty one.
    EXPECT_TRUE(finished && node.exitCode() == 0) << errors.constData();
    return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
}

} // namespace dravik::test
