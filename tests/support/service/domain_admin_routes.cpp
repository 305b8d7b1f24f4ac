// What administrators of an organization do besides managing members' roles: members made by hand, the department
// tree, invitations for people and the runtime metadata of digital employees. Every call checks that its caller is
// a human administrator of the organization concerned, and what it is sent is checked as strictly as the service.
#include "support/service/service_domain.h"

namespace dravik::standin {

namespace {

// Department and runtime texts are limited in UTF-8 bytes, names and passwords in QString's 16-bit
// units. A department name of 33 Chinese characters takes 99 bytes and passes, while 34 take 102
// and are refused.
constexpr qsizetype kDepartmentNameBytes = 100;
constexpr qsizetype kHostTextBytes = 80;
constexpr qsizetype kModelBytes = 200;
constexpr qsizetype kMemberTextLength = 60;
constexpr qsizetype kShortestPassword = 12;

// The caller's organization, when the caller administers it.
QString administered(Directory &directory, const DomainCall &call)
{
    const auto caller = directory.member(call.callerId);
    // Both conditions must hold, so an agent with the admin role is refused as well.
    if (caller.value("kind").toString() != "human" || caller.value("role").toString() != "admin")
        throw DomainRefusal::forbidden("仅组织管理员可执行此操作");
    // Handlers take the organization from here and not from the request, which keeps an
    // administrator within their own.
    return directory.organizationOf(call.callerId);
}

qsizetype bytes(const QString &text)
{
    return text.toUtf8().size();
}

QString departmentName(const DomainCall &call)
{
    const auto name = call.text("name");
    // Surrounding spaces are refused, not trimmed away, so the stored name is exactly the one that
    // was sent.
    if (name != name.trimmed() || name.isEmpty() || bytes(name) > kDepartmentNameBytes)
        throw DomainRefusal::badRequest("部门名称无效");
    return name;
}

// The agent of the caller's organization whose runtime is asked about.
QString agentOf(Directory &directory, const DomainCall &call)
{
    const auto organizationId = administered(directory, call);
    const auto memberId = call.param("member");
    // An agent of another organization gets the same 404 as one that does not exist. hasMember()
    // goes first because member() would throw with its own message.
    if (!directory.hasMember(memberId) || directory.organizationOf(memberId) != organizationId ||
        directory.member(memberId).value("kind").toString() != "agent")
        throw DomainRefusal::notFound("数字员工不存在");
    return memberId;
}

QJsonObject createMember(ServiceDomain &domain, const DomainCall &call)
{
    auto &directory = domain.directory();
    const auto organizationId = administered(directory, call);
    const auto username = call.text("username");
    const auto displayName = call.text("display_name");
    const auto kind = call.text("kind");
    const auto departmentId = call.optionalText("department_id");
    // All the checks shared by people and agents come before addMember(), which itself checks
    // neither the name nor the department.
    if (kind != "human" && kind != "agent")
        throw DomainRefusal::badRequest("成员类型无效");
    if (username.trimmed() != username || username.isEmpty() || username.size() > kMemberTextLength)
        throw DomainRefusal::badRequest("登录账号无效");
    if (displayName.trimmed() != displayName || displayName.isEmpty() || displayName.size() > kMemberTextLength)
        throw DomainRefusal::badRequest("显示名称无效");
    if (departmentId && !directory.hasDepartment(organizationId, *departmentId))
        throw DomainRefusal::badRequest("部门不存在");
    // Needed because addMember() takes an equal sign-in name for the same person and keeps the
    // password already stored under it.
    if (directory.hasUsername(username))
        throw DomainRefusal::conflict("username_taken", "登录账号已被使用");
    QJsonObject extra{{"realtime_audio", call.flag("realtime_audio")}};
    if (departmentId)
        extra.insert("department_id", *departmentId);
    QString memberId;
    if (kind == "human") {
        const auto password = call.text("password");
        // Exactly 12 passes. The check is made for people only, since agents are given a token.
        if (password.size() < kShortestPassword)
            throw DomainRefusal::badRequest("密码至少 12 位");
        memberId = directory.addMember({.organizationId = organizationId,
                                        .username = username,
                                        .password = password,
                                        .displayName = displayName,
                                        .extra = extra});
    } else {
        // The mere presence of the key is refused, even with an empty value.
        if (call.body.contains("password"))
            throw DomainRefusal::badRequest("数字员工没有密码");
        // The name goes into the record only. The seed's own username stays empty, so signIn()
        // cannot match the agent.
        extra.insert("username", username);
        memberId = directory.addMember(
            {.organizationId = organizationId, .kind = "agent", .displayName = displayName, .extra = extra});
    }
    const auto record = directory.member(memberId);
    // addMember() tells nobody, so the event is sent here, and a new member is announced as
    // member.updated too. The new member is already listed and gets it as well.
    directory.tellOrganization(organizationId, "member.updated", record);
    QJsonObject reply{{"user", record}};
    // The token is put into this reply only; the event above was sent without it.
    if (kind == "agent")
        reply.insert("agent_token", directory.issueToken(memberId));
    return reply;
}

} // namespace

void addAdministrationRoutes(DomainRoutes &routes, ServiceDomain &domain, std::function<QString()> address)
{
    auto &directory = domain.directory();

    routes.add("POST", "/members", [&](const DomainCall &call) { return createMember(domain, call); });

    routes.add("POST", "/departments", [&](const DomainCall &call) {
        // A statement of its own, so that a caller who is no administrator is refused before the
        // name is looked at.
        const auto organizationId = administered(directory, call);
        const auto id = directory.createDepartment(organizationId, departmentName(call), call.text("parent_id"));
        return QJsonObject{{"id", id}};
    });

    routes.add("PATCH", "/departments/{department}", [&](const DomainCall &call) {
        const auto organizationId = administered(directory, call);
        // Name and parent are both replaced, so a client that only renames has to send the current
        // parent as well. An empty parent_id means the top level.
        directory.updateDepartment(organizationId, call.param("department"), departmentName(call),
                                   call.text("parent_id"));
        return QJsonObject{{"id", call.param("department")}};
    });

    routes.add("DELETE", "/departments/{department}", [&](const DomainCall &call) {
        // administered() is an argument, so it runs, and may throw, before the deletion starts.
        directory.deleteDepartment(administered(directory, call), call.param("department"));
        return QJsonObject();
    });

    // address is a parameter and would be gone once this function returns, so it is captured by
    // copy. It is called for each invitation, which picks up the address valid at that moment.
    routes.add("POST", "/human-invitations", [&, address](const DomainCall &call) {
        const auto organizationId = administered(directory, call);
        const auto displayName = call.text("display_name");
        // An empty name is allowed here, unlike for a member made by hand.
        if (displayName.trimmed() != displayName || displayName.size() > kMemberTextLength)
            throw DomainRefusal::badRequest("姓名或备注无效");
        return domain.enrollments().create({.organizationId = organizationId,
                                            .displayName = displayName,
                                            .departmentId = call.optionalText("department_id").value_or(QString()),
                                            .hours = call.integer("expires_in_hours"),
                                            .serverAddress = address()});
    });

    routes.add("GET", "/human-invitations", [&](const DomainCall &call) {
        return listOf(domain.enrollments().list(administered(directory, call)));
    });

    routes.add("DELETE", "/human-invitations/{invitation}", [&](const DomainCall &call) {
        // The administrator's organization is passed along with the invitation's id, so the id
        // does not stand alone.
        domain.enrollments().revoke(administered(directory, call), call.param("invitation"));
        return QJsonObject();
    });

    routes.add("GET", "/members/{member}/runtime-metadata",
               [&](const DomainCall &call) { return domain.runtimeMetadata().of(agentOf(directory, call)); });

    routes.add("PATCH", "/members/{member}/runtime-metadata", [&](const DomainCall &call) {
        const auto memberId = agentOf(directory, call);
        const auto hostName = call.text("host_name");
        const auto hostVersion = call.text("host_version");
        const auto model = call.text("model");
        // Only the length is checked, so empty texts pass. With 80 bytes, 26 Chinese characters
        // (78) fit and 27 (81) do not.
        if (bytes(hostName) > kHostTextBytes || bytes(hostVersion) > kHostTextBytes || bytes(model) > kModelBytes)
            throw DomainRefusal::badRequest("运行资料过长");
        return domain.runtimeMetadata().declare(memberId, hostName, hostVersion, model);
    });
}

} // namespace dravik::standin
