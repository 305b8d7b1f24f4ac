/*
 * Keeps invitations in memory, keyed by token, and turns each into at most one member of the
 * directory. Both invite() and create() fill m_invitations, but only create() adds to m_created,
 * which list(), revoke() and tokenOf() walk, so they don't see what invite() made. An invitation
 * stays open until enroll() stamps it with an enrollment id, revoke() with a time, or it expires;
 * its entry is never removed.
 */
#include "support/service/human_enrollments.h"

#include "base/clock.h"
#include "base/ids.h"
#include "base/json.h"
#include "base/time.h"
#include "support/service/domain_refusal.h"
#include "support/service/service_domain.h"

namespace dravik::standin {
namespace {

constexpr int kInviteTokenBytes = 16;
constexpr qint64 kLongestValidityHours = 24 * 7;
constexpr qint64 kSecondsPerHour = 3600;

// One answer for each refusal that enroll() itself makes, so the caller can't tell an unknown
// token from a revoked, expired or spent one.
DomainRefusal invalidInvitation()
{
    return {400, "invalid_invite", "邀请已失效"};
}

// An invalid time means "not yet" or "no limit"; the key stays in the record, as null.
QJsonValue timeOrNull(const QDateTime &time)
{
    return time.isValid() ? QJsonValue(formatTime(time)) : QJsonValue(QJsonValue::Null);
}

} // namespace

HumanEnrollments::HumanEnrollments(Directory &directory)
    : m_directory(directory)
{
}

QString HumanEnrollments::invite(const QString &organizationId)
{
    const auto token = newHexId(kInviteTokenBytes);
    m_invitations.insert(token, {.organizationId = organizationId});
    return token;
}

QJsonObject HumanEnrollments::create(const InvitationRequest &request)
{
    // Both checks come before anything is stored or counted, so a refused request uses up no id.
    // Hours from 1 to 168 pass.
    if (request.hours < 1 || request.hours > kLongestValidityHours)
        throw DomainRefusal::badRequest("有效期无效");
    if (!request.departmentId.isEmpty() && !m_directory.hasDepartment(request.organizationId, request.departmentId))
        throw DomainRefusal::badRequest("部门不存在");
    const auto token = newHexId(kInviteTokenBytes);
    // The first id is "hinv-1". The default of 24 hours makes 86400 seconds.
    Invitation invitation{.organizationId = request.organizationId,
                          .id = "hinv-" + QString::number(++m_lastId),
                          .displayName = request.displayName,
                          .departmentId = request.departmentId,
                          .expiresAt = now().toUTC().addSecs(request.hours * kSecondsPerHour)};
    m_invitations.insert(token, invitation);
    // Each token here must also be a key of m_invitations: revoke() looks it up with [], which
    // would add a blank entry for a missing one.
    m_created.append(token);
    const auto organization = m_directory.organization(request.organizationId);
    const QJsonObject text{
        {"type", "human_invitation"},
        {"version", 1},
        {"server_url", request.serverAddress + "/"},
        {"org_slug", organization.value("slug")},
        {"org_name", organization.value("name")},
        {"invite_token", token},
        {"display_name", request.displayName},
        {"expires_at", formatTime(invitation.expiresAt)},
    };
    // The record has no token. Only the text carries it, and the text is not stored, so list()
    // can't show it later.
    auto reply = record(invitation);
    reply.insert("invitation_text", QString::fromUtf8(json::write(text)));
    return reply;
}

QList<QJsonObject> HumanEnrollments::list(const QString &organizationId) const
{
    QList<QJsonObject> records;
    for (const auto &token : m_created) {
        const auto &invitation = m_invitations[token];
        if (invitation.organizationId == organizationId)
            records.append(record(invitation));
    }
    return records;
}

void HumanEnrollments::revoke(const QString &organizationId, const QString &invitationId)
{
    for (const auto &token : m_created) {
        auto &invitation = m_invitations[token];
        if (invitation.id != invitationId || invitation.organizationId != organizationId)
            continue;
        if (invitation.usedAt.isValid())
            throw DomainRefusal::conflict("invitation_used", "邀请已被使用");
        // A second revoke succeeds and keeps the first time.
        if (!invitation.revokedAt.isValid())
            invitation.revokedAt = now().toUTC();
        return;
    }
    throw DomainRefusal::notFound("邀请不存在");
}

QString HumanEnrollments::tokenOf(const QString &invitationId) const
{
    for (const auto &token : m_created) {
        if (m_invitations[token].id == invitationId)
            return token;
    }
    return {};
}

QString HumanEnrollments::enroll(const EnrollmentRequest &request)
{
    const auto found = m_invitations.find(request.inviteToken);
    // An empty enrollment id is refused because an empty one marks an invitation as not yet
    // redeemed.
    if (found == m_invitations.end() || request.enrollmentId.isEmpty())
        throw invalidInvitation();
    // Expiry and revocation count only for the first redemption, so a retry with the same id still
    // succeeds after the expiry.
    if (found->enrollmentId.isEmpty()) {
        // The moment of expiresAt itself is already too late; an invalid time sets no limit.
        const bool expired = found->expiresAt.isValid() && found->expiresAt <= now();
        if (found->revokedAt.isValid() || expired)
            throw invalidInvitation();
        QJsonObject extra;
        if (!found->departmentId.isEmpty())
            extra.insert("department_id", found->departmentId);
        m_directory.addMember({.organizationId = found->organizationId,
                               .username = request.username,
                               .password = request.password,
                               .displayName = request.displayName,
                               .extra = extra});
        // Marked after addMember(), so if that throws, the invitation is still open.
        found->enrollmentId = request.enrollmentId;
        found->usedAt = now().toUTC();
    } else if (found->enrollmentId != request.enrollmentId) {
        throw invalidInvitation();
    }
    // A retry gets here without touching the account, so a different username or password in it
    // has no effect.
    return found->organizationId;
}

QJsonObject HumanEnrollments::record(const Invitation &invitation)
{
    return {
        {"id", invitation.id},
        {"display_name", invitation.displayName},
        {"department_id",
         invitation.departmentId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(invitation.departmentId)},
        {"expires_at", timeOrNull(invitation.expiresAt)},
        {"used_at", timeOrNull(invitation.usedAt)},
        {"revoked_at", timeOrNull(invitation.revokedAt)},
    };
}

// The handler holds the domain by reference, so the domain must outlive the routes.
void addEnrollmentRoutes(DomainRoutes &routes, ServiceDomain &domain)
{
    routes.add(
        "POST", "/human-enrollments",
        [&domain](const DomainCall &call) {
            const auto organizationId = domain.enrollments().enroll({.inviteToken = call.text("invite_token"),
                                                                     .enrollmentId = call.text("enrollment_id"),
                                                                     .username = call.text("username"),
                                                                     .displayName = call.text("display_name"),
                                                                     .password = call.text("password")});
            return QJsonObject{{"org", domain.directory().organization(organizationId)}};
        },
        DomainRoutes::Access::Open);
}

} // namespace dravik::standin
