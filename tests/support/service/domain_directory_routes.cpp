// The organization's members and departments, and what administrators change about them.
#include "support/service/service_domain.h"

namespace dravik::standin {

namespace {

// The member of the caller's organization whom an administrator manages.
QString managed(Directory &directory, const DomainCall &call)
{
    // The caller's role is checked before the target is looked up, so a non-administrator is
    // refused alike whether or not the member exists.
    if (directory.member(call.callerId).value("role").toString() != "admin")
        throw DomainRefusal::forbidden("仅组织管理员可管理成员");
    const auto memberId = call.param("member");
    // The existence test comes first, so the organization is asked for only with a known id. A
    // member of another organization gets the same answer as a missing one.
    if (!directory.hasMember(memberId) || directory.organizationOf(memberId) != directory.organizationOf(call.callerId))
        throw DomainRefusal::notFound("成员不存在");
    // From here the id is known to exist and to share the caller's organization, so the handlers
    // use it without checking again.
    return memberId;
}

} // namespace

// Writes go through managed first, while the reads need no administrator role. All of them take
// the organization from the caller's own entry, not from the request.
void addDirectoryRoutes(DomainRoutes &routes, ServiceDomain &domain)
{
    auto &directory = domain.directory();

    routes.add("GET", "/members", [&](const DomainCall &call) {
        return listOf(directory.members(directory.organizationOf(call.callerId)));
    });

    routes.add("DELETE", "/members/{member}", [&](const DomainCall &call) {
        const auto memberId = managed(directory, call);
        const auto member = directory.member(memberId);
        // A missing kind reads as an empty string and is refused too, so only entries marked
        // "agent" get further.
        if (member.value("kind").toString() != "agent")
            throw DomainRefusal::forbidden("只能删除数字员工");
        // A missing or empty source_agent_id passes; any other value blocks deletion.
        if (!member.value("source_agent_id").toString().isEmpty())
            throw DomainRefusal::forbidden("外派的数字员工不能删除");
        directory.deleteMember(memberId);
        return QJsonObject();
    });

    routes.add("PATCH", "/members/{member}/role", [&](const DomainCall &call) {
        const auto memberId = managed(directory, call);
        const auto role = call.text("role");
        // Checked before updateMember, so an unknown or empty role leaves the stored one
        // untouched.
        if (role != "admin" && role != "member")
            throw DomainRefusal::badRequest("角色无效");
        return QJsonObject{{"user", directory.updateMember(memberId, {{"role", role}})}};
    });

    routes.add("PATCH", "/members/{member}/department", [&](const DomainCall &call) {
        const auto memberId = managed(directory, call);
        // An empty id takes the member out of every department.
        auto departmentId = call.optionalText("department_id");
        if (departmentId && departmentId->isEmpty())
            departmentId.reset();
        // Only an id that survived the reset is looked up, and in the member's organization, which
        // managed has shown to be the caller's as well.
        if (departmentId && !directory.hasDepartment(directory.organizationOf(memberId), *departmentId))
            throw DomainRefusal::badRequest("部门不存在");
        // Null is written out so that the update carries the field and clears it. Leaving
        // department_id out of the request therefore has the same effect as sending it empty.
        const QJsonValue value = departmentId ? QJsonValue(*departmentId) : QJsonValue(QJsonValue::Null);
        return QJsonObject{{"user", directory.updateMember(memberId, {{"department_id", value}})}};
    });

    routes.add("PATCH", "/members/{member}/manager", [&](const DomainCall &call) {
        const auto memberId = managed(directory, call);
        // An empty id leaves the agent to the administrators of its home organization.
        auto managerId = call.optionalText("manager_id");
        if (managerId && managerId->isEmpty())
            managerId.reset();
        // The manager must exist and belong to the member's organization; both failures give the
        // same refusal. No particular role or kind is asked of the manager.
        if (managerId && (!directory.hasMember(*managerId) ||
                          directory.organizationOf(*managerId) != directory.organizationOf(memberId)))
            throw DomainRefusal::badRequest("领导不存在");
        const QJsonValue value = managerId ? QJsonValue(*managerId) : QJsonValue(QJsonValue::Null);
        return QJsonObject{{"user", directory.updateMember(memberId, {{"manager_id", value}})}};
    });

    // Registered with addRaw because it answers with bytes instead of a JSON object. Sharing the
    // member's organization is enough to read the picture.
    routes.addRaw("GET", "/members/{member}/avatar", [&](const DomainCall &call) {
        const auto memberId = call.param("member");
        if (!directory.hasMember(memberId) ||
            directory.organizationOf(memberId) != directory.organizationOf(call.callerId))
            throw DomainRefusal::notFound("成员不存在");
        const auto avatar = directory.avatar(memberId);
        // A known member without a picture is also a not-found answer, told apart from an unknown
        // member by its text.
        if (!avatar)
            throw DomainRefusal::notFound("没有头像");
        return HttpResponse::bytes(avatar->first, avatar->second);
    });

    routes.add("GET", "/departments", [&](const DomainCall &call) {
        return listOf(directory.departments(directory.organizationOf(call.callerId)));
    });
}

} // namespace dravik::standin
