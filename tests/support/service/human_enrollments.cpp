#include "support/service/human_enrollments.h"

#include "base/ids.h"
#include "support/service/domain_refusal.h"
#include "support/service/service_domain.h"

namespace dravik::standin {
namespace {

constexpr int kInviteTokenBytes = 16;

DomainRefusal invalidInvitation()
{
    return {400, "invalid_invite", "邀请已失效"};
}

} // namespace

HumanEnrollments::HumanEnrollments(Directory &directory)
    : m_directory(directory)
{
}

QString HumanEnrollments::invite(const QString &organizationId)
{
    const auto token = newHexId(kInviteTokenBytes);
    m_invitations.insert(token, {organizationId, {}});
    return token;
}

QString HumanEnrollments::enroll(const EnrollmentRequest &request)
{
    const auto found = m_invitations.find(request.inviteToken);
    if (found == m_invitations.end() || request.enrollmentId.isEmpty())
        throw invalidInvitation();
    if (found->enrollmentId.isEmpty()) {
        m_directory.addMember({.organizationId = found->organizationId,
                               .username = request.username,
                               .password = request.password,
                               .displayName = request.displayName});
        found->enrollmentId = request.enrollmentId;
    } else if (found->enrollmentId != request.enrollmentId) {
        throw invalidInvitation();
    }
    return found->organizationId;
}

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
