#include "core/agents/secure_forms.h"

#include "base/errors.h"
#include "core/agents/authorization_fields.h"
#include "core/api/api.h"
#include "support/agent_host.h"
#include "support/manual_clock.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

// Names the error a call fails with: its text for our FormatErrors, "other" for anything else.
template <class Call>
QString failure(Call call)
{
    try {
        call();
    } catch (const FormatError &error) {
        return error.message();
    } catch (...) {
        return "other";
    }
    return "none";
}

QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

class SecureFormsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_host = new AgentHost; }
    static void TearDownTestSuite() { delete s_host; }

    static QJsonObject form(const QString &schema = credential_schema::kPasswordPair)
    {
        return s_host->credentialForm(schema, "form-1", "conversation-1", "owner-1");
    }

    static QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
    {
        object[key] = value;
        return object;
    }

    static QString verifyFailure(const QJsonObject &json)
    {
        return failure([&] { verifyCredentialForm(CredentialForm(json)); });
    }

    static inline AgentHost *s_host = nullptr;
};

TEST_F(SecureFormsTest, FieldsPrefixEachTextWithItsUtf8Length)
{
    EXPECT_EQ(authorizationFields({}), QByteArray());
    EXPECT_EQ(authorizationFields({""}), QByteArray("0:"));
    EXPECT_EQ(authorizationFields({"abc", "", "维"}), QByteArray::fromHex("333A616263303A333AE7BBB4"));
    EXPECT_EQ(authorizationFields({"1:a", "2"}), QByteArray("3:1:a1:2"));

    EXPECT_EQ(authorizationText(QJsonValue::Undefined), "null");
    EXPECT_EQ(authorizationText(QJsonValue::Null), "null");
    EXPECT_EQ(authorizationText(-42), "-42");
    EXPECT_EQ(authorizationText(QJsonValue(qint64(9'007'199'254'740'993))), "9007199254740993");
    EXPECT_EQ(authorizationText(true), "true");
    EXPECT_EQ(authorizationText("2"), "2");
}

TEST_F(SecureFormsTest, OperationDigestReadsItsSixKeysInOrder)
{
    const QJsonObject operation{
        {"display", "发送 <b>x</b>"}, {"adapter", "mail"},        {"action", "send"}, {"resource", "mailbox/维岚"},
        {"resource_version", 7},      {"constraints_digest", ""}, {"ignored", "x"}};
    EXPECT_EQ(operationDigest(operation), "0aa66cb4c277ee8e0abff9b93e38a66fc010923beaaed3eeeb60197e9d0072af");
    const QJsonObject sparse{{"adapter", "mail"}, {"action", "send"}, {"resource_version", 7}, {"display", true}};
    EXPECT_EQ(operationDigest(sparse), "26d038195ebf5c51d87f2389f2fc5ea3b8442f004d2d3602891c645af7c183f4");
}

TEST_F(SecureFormsTest, AcceptsFormsTheHostSignedForEverySchema)
{
    const QString fingerprint = authorizationHash(QByteArray::fromBase64(s_host->signingKey().toLatin1()));
    for (const QString &schema :
         {credential_schema::kPasswordPair, credential_schema::kApiKey, credential_schema::kOtp})
        EXPECT_EQ(verifyCredentialForm(CredentialForm(form(schema))), fingerprint) << schema.toStdString();
}

TEST_F(SecureFormsTest, RefusesAChangeToAnySignedField)
{
    const QJsonObject signedForm = form();
    const QStringList keys{"id",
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
                           "title",
                           "target",
                           "purpose",
                           "public_key"};
    for (const QString &key : keys) {
        QJsonValue changed = signedForm.value(key).isString() ? QJsonValue(signedForm.value(key).toString() + "x")
                                                              : QJsonValue(signedForm.value(key).toInteger() + 1);
        EXPECT_EQ(verifyFailure(with(signedForm, key, changed)), secure_form_error::kSignature) << key.toStdString();
        QJsonObject removed = signedForm;
        removed.remove(key);
        EXPECT_EQ(verifyFailure(removed), secure_form_error::kSignature) << key.toStdString();
    }
    // A key that was missing when signed reads "null"; the text null is the same field.
    QJsonObject withoutPurpose = signedForm;
    withoutPurpose.remove("signature");
    withoutPurpose.remove("purpose");
    const QJsonObject resigned = s_host->sign(withoutPurpose);
    EXPECT_EQ(verifyFailure(resigned), "none");
    EXPECT_EQ(verifyFailure(with(resigned, "purpose", "null")), "none");
    EXPECT_EQ(verifyFailure(with(resigned, "purpose", "")), secure_form_error::kSignature);

    EXPECT_EQ(verifyFailure(with(signedForm, "expires_unix", signedForm.value("expires_unix").toInteger() + 1)),
              secure_form_error::kSignature);
    EXPECT_EQ(verifyFailure(with(signedForm, "schema", credential_schema::kApiKey)),
              secure_form_error::kSchemaMismatch);
    EXPECT_EQ(verifyFailure(with(signedForm, "schema_digest", QString(64, '0'))), secure_form_error::kSchemaMismatch);
    // The unsigned fields may change freely.
    EXPECT_EQ(verifyFailure(with(signedForm, "state", "submitted")), "none");
}

TEST_F(SecureFormsTest, RefusesFormsOfAnotherProtocolOrWithoutTheBrokersWord)
{
    const QJsonObject signedForm = form();
    const QList<std::pair<QString, QJsonValue>> cases{
        {"protocol_version", "2"},
        {"protocol_version", 1},
        {"broker_verified", "true"},
        {"broker_verified", 1},
        {"schema", "oauth"},
        {"expires_unix", "1999999999"},
        // A deadline still ahead, but not a whole number of seconds.
        {"expires_unix", double(signedForm.value("expires_unix").toInteger()) + 0.5},
    };
    for (const auto &[key, value] : cases) {
        EXPECT_EQ(verifyFailure(with(signedForm, key, value)), secure_form_error::kIncompatible)
            << key.toStdString() << " " << QJsonDocument(QJsonArray{value}).toJson().constData();
    }
}

TEST_F(SecureFormsTest, AFormExpiresOnTheMillisecondOfItsDeadline)
{
    ManualClock clock;
    const QJsonObject signedForm = form();
    const qint64 deadlineMs = signedForm.value("expires_unix").toInteger() * 1000;
    clock.advance(std::chrono::milliseconds(deadlineMs - clock.now().toMSecsSinceEpoch() - 1));
    EXPECT_EQ(verifyFailure(signedForm), "none");
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(verifyFailure(signedForm), secure_form_error::kIncompatible);
}

TEST_F(SecureFormsTest, RefusesAWrongFingerprintOrKey)
{
    const QJsonObject signedForm = form();
    EXPECT_EQ(verifyFailure(with(signedForm, "fingerprint", QString(64, 'f'))), secure_form_error::kSignature);

    // Another host's key, fingerprinted honestly, did not sign the form.
    const AgentHost other;
    const QByteArray otherKey = QByteArray::fromBase64(other.signingKey().toLatin1());
    QJsonObject impostor = with(signedForm, "signing_key", other.signingKey());
    impostor["fingerprint"] = authorizationHash(otherKey);
    EXPECT_EQ(verifyFailure(impostor), secure_form_error::kSignature);

    // 33 bytes fail even when the fingerprint is theirs.
    const QByteArray longKey = QByteArray::fromBase64(s_host->signingKey().toLatin1()) + '\0';
    QJsonObject longer = with(signedForm, "signing_key", base64(longKey));
    longer["fingerprint"] = authorizationHash(longKey);
    EXPECT_EQ(verifyFailure(longer), secure_form_error::kSignature);

    QByteArray signature = QByteArray::fromBase64(signedForm.value("signature").toString().toLatin1());
    signature[10] = char(signature[10] ^ 1);
    EXPECT_EQ(verifyFailure(with(signedForm, "signature", base64(signature))), secure_form_error::kSignature);
    EXPECT_EQ(verifyFailure(with(signedForm, "signature", base64(signature.left(63)))), secure_form_error::kSignature);
}

TEST_F(SecureFormsTest, RefusesLaxBase64)
{
    const QJsonObject signedForm = form();
    const QString signature = signedForm.value("signature").toString();
    const QString key = signedForm.value("signing_key").toString();
    const QList<std::pair<QString, QString>> cases{
        {"signature", signature.chopped(2)}, // "==" left out
        {"signature", signature.left(40) + "\n" + signature.mid(40)},
        {"signature", " " + signature},
        {"signature", signature + "AAAA"},
        {"signing_key", QString(key).replace('+', '-').replace('/', '_') + "-_"}, // another alphabet
        {"signing_key", key.chopped(2) + "B="},                                   // stray bits before the padding
    };
    for (const auto &[field, text] : cases)
        EXPECT_NE(verifyFailure(with(signedForm, field, text)), "none") << text.toStdString();
    EXPECT_EQ(verifyFailure(with(signedForm, "signature", 12)), secure_form_error::kBase64);
    EXPECT_NE(verifyFailure(with(signedForm, "signing_key", key.chopped(1))), "none");
}

TEST_F(SecureFormsTest, TheHostOpensCredentialsInTheStatedKeyOrder)
{
    struct Case {
        QString schema;
        CredentialValues values;
        QString plaintext;
    };
    const QList<Case> cases{
        {credential_schema::kPasswordPair,
         {{"username", "li@example.com"}, {"password", "p\"w\\维 1"}, {"save_connection", true}},
         R"({"username":"li@example.com","password":"p\"w\\维 1","save_connection":true})"},
        {credential_schema::kApiKey,
         {{"value", "sk-1"}, {"save_connection", false}},
         R"({"value":"sk-1","save_connection":false})"},
        {credential_schema::kOtp, {{"value", "123456"}}, R"({"value":"123456"})"},
    };
    for (const Case &each : cases) {
        const QJsonObject signedForm = form(each.schema);
        const SealedInput sealed = sealCredentialInput(CredentialForm(signedForm), each.values);
        EXPECT_EQ(sealed.publicKey.size(), 44);
        EXPECT_EQ(sealed.nonce.size(), 16);
        EXPECT_EQ(s_host->openCredential(sealed.json().toObject(), signedForm), each.plaintext);
        EXPECT_EQ(sealed.json().bytes().left(15), R"({"public_key":")");
    }
}

TEST_F(SecureFormsTest, RefusesValuesOutsideTheSchema)
{
    const QList<std::pair<QString, CredentialValues>> cases{
        {credential_schema::kPasswordPair, {{"value", "x"}}},
        {credential_schema::kPasswordPair, {{"username", "a"}, {"password", "b"}, {"value", "c"}}},
        {credential_schema::kPasswordPair, {{"username", "a"}}},
        {credential_schema::kPasswordPair, {{"username", "a"}, {"password", 5}}},
        {credential_schema::kOtp, {{"value", "1"}, {"save_connection", false}}},
        {credential_schema::kApiKey, {{"save_connection", true}}},
        {credential_schema::kApiKey, {{"value", "a"}, {"value", "b"}}},
    };
    for (const auto &[schema, values] : cases) {
        EXPECT_EQ(failure([&] { sealCredentialInput(CredentialForm(form(schema)), values); }),
                  secure_form_error::kFields)
            << schema.toStdString();
    }
    QJsonObject expired = with(form(), "expires_unix", 1);
    EXPECT_EQ(failure([&] { sealCredentialInput(CredentialForm(expired), {{"username", "a"}, {"password", "b"}}); }),
              secure_form_error::kIncompatible);
}

TEST_F(SecureFormsTest, SealsSecureInputOnceEachTimeFresh)
{
    const QJsonObject request = s_host->secureInputRequest("0123456789abcdef0123456789abcdef", "conversation-1");
    const SealedInput first = sealSecureInput(SecureInputRequest(request), "口令 \"one\"");
    const SealedInput second = sealSecureInput(SecureInputRequest(request), "口令 \"one\"");
    EXPECT_EQ(s_host->openSecureInput(first.json().toObject(), request), "口令 \"one\"");
    EXPECT_EQ(s_host->openSecureInput(second.json().toObject(), request), "口令 \"one\"");
    EXPECT_NE(first.publicKey, second.publicKey);
    EXPECT_NE(first.nonce, second.nonce);
    EXPECT_NE(first.ciphertext, second.ciphertext);

    QJsonObject unversioned = request;
    unversioned.remove("protocol_version");
    EXPECT_EQ(s_host->openSecureInput(sealSecureInput(SecureInputRequest(unversioned), "a").json().toObject(), request),
              "a");
    const SecureInputRequest newer(with(request, "protocol_version", 2));
    EXPECT_EQ(failure([&] { sealSecureInput(newer, "a"); }), secure_form_error::kProtocol);
}

TEST_F(SecureFormsTest, SealsOneTo16384BytesWithoutZeros)
{
    const SecureInputRequest request(s_host->secureInputRequest("r1", "c1"));
    const QString longest = QString(16383, 'a') + "\u00e9"; // 16385 bytes: one too many
    const QString exact = QString(16381, 'a') + "维";
    EXPECT_EQ(failure([&] { sealSecureInput(request, exact); }), "none");
    EXPECT_EQ(failure([&] { sealSecureInput(request, longest); }), secure_form_error::kLength);
    EXPECT_EQ(failure([&] { sealSecureInput(request, ""); }), secure_form_error::kLength);
    EXPECT_EQ(failure([&] { sealSecureInput(request, QString("a") + QChar(0) + "b"); }), secure_form_error::kLength);
}

TEST_F(SecureFormsTest, RefusesHostKeysOfTheWrongSizeOrOfLowOrder)
{
    const QJsonObject request = s_host->secureInputRequest("r1", "c1");
    auto sealFor = [&](const QByteArray &key) {
        return failure([&] { sealSecureInput(SecureInputRequest(with(request, "public_key", base64(key))), "a"); });
    };
    EXPECT_EQ(sealFor(QByteArray(31, 'k')), secure_form_error::kKey);
    EXPECT_EQ(sealFor(QByteArray(33, 'k')), secure_form_error::kKey);
    const QList<QByteArray> lowOrder{
        QByteArray(32, '\0'),
        QByteArray::fromHex("0100000000000000000000000000000000000000000000000000000000000000"),
        QByteArray::fromHex("e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800"),
        QByteArray::fromHex("5f9c95bca3508c24b1d0b1559c83ef5b04445cc4581c8e86d8224eddd09f1157"),
        QByteArray::fromHex("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"),
    };
    for (const QByteArray &key : lowOrder)
        EXPECT_EQ(sealFor(key), secure_form_error::kKey) << key.toHex().constData();
}

TEST_F(SecureFormsTest, SecureFormsTravelOnlyOverHttpsOrToThisMachine)
{
    const QList<std::pair<QString, bool>> cases{
        {"https://chat.example.com", true},
        {"https://10.0.0.2:8443", true},
        {"http://localhost:8080", true},
        {"http://127.0.0.1", true},
        {"http://[::1]:9000", true},
        {"http://192.168.1.20", false},
        {"http://localhost.example.com", false},
        {"http://chat.example.com", false},
        {"ftp://localhost", false},
    };
    for (const auto &[server, accepted] : cases) {
        const Api api(server);
        EXPECT_EQ(failure([&] { requireSecureInputTransport(api); }),
                  accepted ? QString("none") : secure_form_error::kTransport)
            << server.toStdString();
    }
}

} // namespace
} // namespace dravik::test
