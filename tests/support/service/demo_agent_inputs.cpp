/*
 * Seeds a group conversation in which an agent asks the user for secrets: one secure input of
 * protocol version 1 and three signed credential forms of version 2. Each request is stored in the
 * agent inputs first and then announced by a message carrying the same request id, which is what
 * links the two. One in-memory host supplies the sealing key for all four requests and signs the
 * three forms. Its private keys are gone once seeding returns, so no further form can be signed
 * with them.
 */
#include "support/service/demo_agent_inputs.h"

#include "base/clock.h"
#include "base/digest.h"

#include <QRandomGenerator>

#include <openssl/evp.h>

#include <memory>

namespace dravik::standin {

namespace {

// Long enough that the demo's forms can still be answered after a lunch break.
constexpr qint64 kFormLifetimeSeconds = 12 * 3600;
// The raw size of X25519 and Ed25519 public keys alike, so one buffer size serves both; an Ed25519
// signature is 64 bytes.
constexpr size_t kKeyBytes = 32;
constexpr size_t kSignatureBytes = 64;

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Generates a key pair of the given type. A failure ends the program through qFatal, so callers
// never receive a null key.
Key makeKey(int type)
{
    EVP_PKEY *key = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new_id(type, nullptr),
                                                                        EVP_PKEY_CTX_free);
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &key) != 1)
        qFatal("cannot make the demo host's key");
    return Key(key, EVP_PKEY_free);
}

// Exports only the public half, as Base64 of the raw 32 bytes, which makes 44 characters.
QString publicKeyOf(const Key &key)
{
    QByteArray raw(kKeyBytes, '\0');
    size_t length = raw.size();
    EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char *>(raw.data()), &length);
    return QString::fromLatin1(raw.toBase64());
}

// The host's own writing of the signed fields: each as its UTF-8 length, a colon and the text.
QByteArray fields(const QStringList &texts)
{
    // For example, "otp" and "value" become "3:otp5:value". The length counts UTF-8 bytes, not
    // characters, so a four-character Chinese title is written with 12. The prefix keeps
    // neighbouring fields from running into each other.
    QByteArray encoded;
    for (const QString &text : texts)
        encoded += QByteArray::number(text.toUtf8().size()) + ':' + text.toUtf8();
    return encoded;
}

// Gives each JSON value one text for signing: the number 2 becomes "2" and true becomes "true".
// Anything else, a missing key included, becomes "null", and a number that is not whole becomes
// "0".
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toInteger());
    return value.isBool() ? (value.toBool() ? "true" : "false") : "null";
}

// Holds one sealing pair and one signing pair for its lifetime, so everything made through the
// same object shares both public keys.
class DemoHost {
public:
    QJsonObject form(const QJsonObject &content) const
    {
        // The order is part of what is signed: moving, adding or dropping a key changes the
        // message and so the signature. Keys not listed, such as state and broker_verified, can
        // change without affecting it.
        static const char *const signedKeys[] = {"protocol_version",
                                                 "id",
                                                 "org_id",
                                                 "agent_id",
                                                 "owner_id",
                                                 "host_id",
                                                 "key_version",
                                                 "authorization_session_id",
                                                 "authorization_request_id",
                                                 "invocation_id",
                                                 "operation_digest",
                                                 "conversation_id",
                                                 "connection_id",
                                                 "credential_version",
                                                 "schema",
                                                 "schema_digest",
                                                 "title",
                                                 "target",
                                                 "purpose",
                                                 "public_key",
                                                 "expires_unix"};
        // Each list starts with the schema's own name, followed by its field names, and is hashed
        // in that order. An unknown schema yields an empty list, so its digest is that of no
        // bytes.
        static const QHash<QString, QStringList> schemaNames{
            {"password_pair", {"password_pair", "username", "password", "save_connection"}},
            {"api_key", {"api_key", "value", "save_connection"}},
            {"otp", {"otp", "value"}},
        };
        QJsonObject form = content;
        // The public key and schema digest are themselves signed fields, so both must be inserted
        // before the loop below reads them; otherwise they would be signed as "null".
        form.insert("public_key", sealingKey());
        form.insert("schema_digest", sha256Hex(fields(schemaNames.value(form.value("schema").toString()))));
        // A fixed label comes ahead of the 21 field values, making 22 texts in the signed message.
        QStringList texts{"velmaro-credential-form-v2"};
        for (const char *key : signedKeys)
            texts.append(textOf(form.value(QLatin1StringView(key))));
        const QByteArray message = fields(texts);
        // Decoded back to raw bytes because the fingerprint is the hash of the key itself, not of
        // its Base64 text.
        const QByteArray signingKey = QByteArray::fromBase64(publicKeyOf(m_signing).toLatin1());
        form.insert("signing_key", publicKeyOf(m_signing));
        form.insert("fingerprint", sha256Hex(signingKey));
        form.insert("signature", sign(message));
        return form;
    }

    QString sealingKey() const { return publicKeyOf(m_sealing); }

private:
    QString sign(const QByteArray &message) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        QByteArray signature(kSignatureBytes, '\0');
        size_t length = signature.size();
        // Ed25519 hashes internally, so no digest is named and the whole message is signed in a
        // single call.
        if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_signing.get()) != 1 ||
            EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                           reinterpret_cast<const unsigned char *>(message.constData()), message.size()) != 1)
            qFatal("cannot sign the demo's form");
        return QString::fromLatin1(signature.toBase64());
    }

    Key m_sealing = makeKey(EVP_PKEY_X25519);
    Key m_signing = makeKey(EVP_PKEY_ED25519);
};

// Joins four random 32-bit numbers into 32 hex digits. Each is padded to eight, so 0x1f gives
// "0000001f" and the length stays constant.
QString requestId()
{
    QString id;
    for (int part = 0; part < 4; ++part)
        id += QString("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
    return id;
}

struct DemoForm {
    const char *schema;
    const char *title;
    const char *target;
    const char *purpose;
};

} // namespace

// The private half is dropped on return, so nothing sealed to this key can be opened again.
QString freshSealingKey()
{
    return publicKeyOf(makeKey(EVP_PKEY_X25519));
}

// Needs at least one agent in the organization, as the first is taken unchecked. Returns the id of
// the new conversation.
QString seedDemoAgentInputs(ServiceDomain &domain, AgentInputs &inputs, const DemoOrganization &demo)
{
    const DemoHost host;
    const QString agentId = demo.agentIds.first();
    const QString userId = demo.userId;
    auto &conversations = domain.conversations();
    const QString conversationId = conversations.addGroup(userId, "小岚 · 账号与密钥", {userId, agentId});

    const QString secureId = requestId();
    inputs.putSecureInput({{"id", secureId},
                           {"conversation_id", conversationId},
                           {"broker_verified", true},
                           {"state", "pending"},
                           {"title", "报表数据库只读口令"},
                           {"purpose", "每周一生成销售周报时连接报表数据库"},
                           {"target", "reports.weilan.example"},
                           {"public_key", host.sealingKey()},
                           {"protocol_version", 1}});
    conversations.post(conversationId, agentId, "text",
                       {{"text", "周报需要连接报表数据库，请在下面的安全表单里填写只读口令。"}});
    conversations.post(conversationId, agentId, "secure_input",
                       {{"request_id", secureId}, {"protocol_version", 1}, {"title", "报表数据库只读口令"}});

    const QList<DemoForm> forms{
        {"password_pair", "登录网站", "https://crm.weilan.example", "同步本周新增的客户线索"},
        {"api_key", "接入天气服务", "https://api.weather.example", "为出差提醒查询目的地天气"},
        {"otp", "两步验证", "https://mail.weilan.example", "完成企业邮箱的登录验证"},
    };
    const QString organizationId = domain.directory().organizationOf(userId);
    int number = 0;
    // The counter only makes the session, request, invocation and connection ids distinct, ending
    // in 1 to 3; the form's own id is random.
    for (const DemoForm &each : forms) {
        ++number;
        const QString id = requestId();
        // The operation digest is the hash of the target text alone. Expiry is counted from the
        // moment of seeding, 43200 seconds ahead, and is signed along with the rest.
        inputs.putCredentialForm(host.form({
            {"id", id},
            {"protocol_version", 2},
            {"org_id", organizationId},
            {"agent_id", agentId},
            {"owner_id", userId},
            {"host_id", "host-office-01"},
            {"key_version", 1},
            {"authorization_session_id", "session-demo-" + QString::number(number)},
            {"authorization_request_id", "request-demo-" + QString::number(number)},
            {"invocation_id", "invocation-demo-" + QString::number(number)},
            {"operation_digest", sha256Hex(each.target)},
            {"conversation_id", conversationId},
            {"connection_id", "connection-demo-" + QString::number(number)},
            {"credential_version", 1},
            {"schema", each.schema},
            {"title", each.title},
            {"target", each.target},
            {"purpose", each.purpose},
            {"expires_unix", now().toSecsSinceEpoch() + kFormLifetimeSeconds},
            {"broker_verified", true},
            {"state", "pending"},
        }));
        // Carries just the id and version; title, target and purpose stay in the stored form.
        conversations.post(conversationId, agentId, "secure_input", {{"request_id", id}, {"protocol_version", 2}});
    }
    return conversationId;
}

} // namespace dravik::standin
