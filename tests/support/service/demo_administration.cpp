// What the demo's administration screens show: invitations for people in each state, and the runtime reports and
// declarations of two digital employees.
#include "support/service/demo_organization.h"

namespace dravik::standin {

namespace {

constexpr qint64 kValidityHours = 24;

// Scans the departments in the order the directory gives them and returns the id of the first
// exact name match. With no match it returns an empty string, which then goes into the invitation
// as its department id without any error here.
QString departmentNamed(ServiceDomain &domain, const QString &organizationId, const QString &name)
{
    for (const auto &department : domain.directory().departments(organizationId)) {
        if (department.value("name").toString() == name)
            return department.value("id").toString();
    }
    return {};
}

// Leaves three invitations behind: one taken up by an enrollment, one revoked, and one created and
// not touched again. The department names looked up here have to match those already in the
// directory.
void seedInvitations(ServiceDomain &domain, const DemoOrganization &demo)
{
    auto &enrollments = domain.enrollments();
    const auto used = enrollments.create({.organizationId = demo.organizationId,
                                          .displayName = "新入职 · 前端",
                                          .departmentId = departmentNamed(domain, demo.organizationId, "客户端组"),
                                          .hours = kValidityHours});
    // Enrolling takes the token, not the id, so the token is fetched by the id from the record
    // that create returned. The enrollment names its own display name, distinct from the
    // invitation's.
    enrollments.enroll({.inviteToken = enrollments.tokenOf(used.value("id").toString()),
                        .enrollmentId = "demo-enrollment",
                        .username = "gao.yang",
                        .displayName = "高扬",
                        .password = "demo password 2026"});
    const auto revoked = enrollments.create(
        {.organizationId = demo.organizationId, .displayName = "实习生（已取消）", .hours = kValidityHours});
    enrollments.revoke(demo.organizationId, revoked.value("id").toString());
    enrollments.create({.organizationId = demo.organizationId,
                        .displayName = "市场部新同事",
                        .departmentId = departmentNamed(domain, demo.organizationId, "市场与销售部"),
                        .hours = kValidityHours});
}

// Gives the two members contrasting data. The first has a full report and a declaration; the
// second has only a report, with an empty host version, an observed model and no current instance.
void seedRuntimeMetadata(ServiceDomain &domain, const DemoOrganization &demo)
{
    auto &metadata = domain.runtimeMetadata();
    const QString assistant = demo.memberIds.value("xiaolan");
    metadata.report(assistant, {{"is_current_instance", true},
                                {"host_name", "QZR"},
                                {"host_version", "2.4.1"},
                                {"model", "qwen-max"},
                                {"model_source", "configured"},
                                {"reported_at", "2026-12-28T09:30:00Z"}});
    // The declared version is the shorter "2.4" against the reported "2.4.1", while host name and
    // model are the same in both.
    metadata.declare(assistant, "QZR", "2.4", "qwen-max");
    metadata.report(demo.memberIds.value("reviewer"), {{"is_current_instance", false},
                                                       {"host_name", "Codex"},
                                                       {"host_version", ""},
                                                       {"model", "gpt-5"},
                                                       {"model_source", "observed"},
                                                       {"reported_at", "2026-12-20T16:05:00Z"}});
}

} // namespace

// Runs after the organization is seeded, since both steps read ids from it.
void seedDemoAdministration(ServiceDomain &domain, const DemoOrganization &demo)
{
    seedInvitations(domain, demo);
    seedRuntimeMetadata(domain, demo);
}

} // namespace dravik::standin
