/*
 * Creates the invitee's account and signs it in as one attempt that can be repeated. join() locks
 * the input and runs attempt(), which stores an enrollment id, posts the enrollment, signs in and
 * then removes the stored id. Once m_joined is set, later attempts skip the posting and only sign
 * in. m_pendingLogin holds the session generation of a running sign-in, so that the destructor can
 * cancel just that one.
 */
#include "core/shell/human_enrollment.h"

#include "base/async.h"
#include "base/errors.h"
#include "base/json.h"
#include "base/text.h"
#include "core/api/api.h"
#include "core/state/app_state.h"
#include "platform/secure_storage.h"

namespace dravik {
namespace {

// The service turned the input down, so the invitee may change it; anything else is retried as it was.
bool inputRefused(const std::exception_ptr &failure)
{
    // Throwing it again is how the exception's type is found out, so the pointer must not be null.
    // The code "username_exists" counts under any status; a 500 with another code does not.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &refusal) {
        return refusal.status() == 400 || refusal.code() == "username_exists";
    } catch (...) {
        return false;
    }
}

} // namespace

HumanEnrollment::HumanEnrollment(AppState &state, HumanInvitation invitation, QObject *parent)
    : QObject(parent)
    , m_state(&state)
    , m_invitation(std::move(invitation))
{
}

HumanEnrollment::~HumanEnrollment()
{
    // Only this enrollment's sign-in: a newer one, or a switch, goes on.
    if (m_pendingLogin && m_state)
        m_state->cancelPendingLogin(m_pendingLogin);
}

std::optional<QString> HumanEnrollment::inputProblem(const QString &account, const QString &name,
                                                     const QString &password, const QString &confirmation)
{
    // Counted in UTF-8 bytes, not characters: a name of 66 three-byte characters is 198 bytes and
    // fits, one of 67 is 201 and does not.
    const auto accountBytes = utf8Length(account.trimmed());
    const auto nameBytes = utf8Length(name.trimmed());
    if (accountBytes == 0 || accountBytes > kUsernameLimitBytes || nameBytes == 0 || nameBytes > kDisplayNameLimitBytes)
        return kBadNames;
    const auto passwordBytes = utf8Length(password);
    if (passwordBytes < kPasswordShortestBytes || passwordBytes > kPasswordLongestBytes || password != confirmation)
        return kBadPassword;
    return std::nullopt;
}

Task<> HumanEnrollment::join(QString account, QString name, QString password)
{
    m_locked = true;
    const auto failure = co_await settled(attempt(account.trimmed(), name.trimmed(), password));
    // A sign-in that fails skips the reset in attempt(), so the finished generation is cleared
    // here, before the destructor could act on it.
    m_pendingLogin.reset();
    if (!failure)
        co_return;
    // After m_joined is set, even a 400 from the sign-in leaves the input locked, because the
    // account already exists with these values.
    if (!m_joined && inputRefused(failure))
        m_locked = false;
    std::rethrow_exception(failure);
}

Task<> HumanEnrollment::attempt(QString account, QString name, QString password)
{
    co_await enrollmentId();
    if (!m_joined)
        co_await enroll(account, name, password);
    // Started here but awaited further down, so that its generation is noted while it is still
    // running.
    auto login = m_state->login(m_invitation.serverAddress(), m_invitation.organizationSlug(), account, password);
    // The sign-in has raised the generation as it began.
    m_pendingLogin = m_state->sessionGeneration();
    co_await login;
    m_pendingLogin.reset();
    // The user is signed in by now, so a failure to remove the key is dropped instead of failing
    // the join.
    const auto cleared = co_await settled(m_state->platform().secureStorage->remove(m_invitation.retryStorageKey()));
    Q_UNUSED(cleared)
}

Task<> HumanEnrollment::enrollmentId()
{
    const auto storage = m_state->platform().secureStorage;
    const auto key = m_invitation.retryStorageKey();
    if (!m_enrollmentId)
        m_enrollmentId = co_await storage->read(key);
    // A new id is made only when neither this object nor the storage has one from an earlier
    // attempt.
    if (!m_enrollmentId)
        m_enrollmentId = HumanInvitation::newEnrollmentId();
    // Stored before the enrollment is posted, so the id survives a lost reply or a restart. If the
    // write throws, no account has been requested yet.
    co_await storage->write(key, *m_enrollmentId);
}

Task<> HumanEnrollment::enroll(QString account, QString name, QString password)
{
    if (!m_api)
        m_api = std::make_shared<Api>(m_invitation.serverAddress());
    const OrderedJson body{
        {"invite_token", m_invitation.inviteToken()},
        {"enrollment_id", *m_enrollmentId},
        {"username", account},
        {"display_name", name},
        {"password", password},
    };
    const auto reply = co_await m_api->request("POST", ApiPath("human-enrollments"), body);
    const auto organization = reply.value("org");
    // A reply for another organization fails before m_joined is set, so a retry posts the
    // enrollment again under the same id.
    if (!organization.isObject() ||
        organization.toObject().value("slug") != QJsonValue(m_invitation.organizationSlug()))
        throw FormatError(kOrganizationMismatch);
    m_joined = true;
}

QString HumanEnrollment::failureText(const std::exception_ptr &failure) const
{
    QString text;
    try {
        std::rethrow_exception(failure);
    } catch (const FormatError &error) {
        // The checks here name what is wrong in words of their own.
        text = error.message();
    } catch (const std::exception &error) {
        text = errorText(error);
    }
    if (m_joined)
        return "账号已加入，登录未完成：" + text + "。可以重试登录或返回登录页。";
    return text;
}

} // namespace dravik
