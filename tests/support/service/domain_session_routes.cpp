// Signing in and out, switching organization, and the signed-in user's own account.
#include "base/ids.h"
#include "base/text.h"
#include "base/units.h"
#include "support/service/service_domain.h"

#include <QJsonArray>

namespace dravik::standin {

namespace {

constexpr qsizetype kShortestPassword = 12;
constexpr qsizetype kLongestPassword = 72;
// The whole multipart body, so a little more than the image itself.
constexpr qsizetype kLargestAvatarBytes = 2_MiB + 64_KiB;
constexpr qsizetype kAvatarIdBytes = 8;

QJsonObject session(Directory &directory, const QString &memberId)
{
    return {
        {"user", directory.member(memberId)},
        {"org", directory.organization(directory.organizationOf(memberId))},
    };
}

QJsonObject signedIn(Directory &directory, const QString &memberId)
{
    auto reply = session(directory, memberId);
    reply.insert("token", directory.issueToken(memberId));
    return reply;
}

} // namespace

void addSessionRoutes(DomainRoutes &routes, ServiceDomain &domain)
{
    auto &directory = domain.directory();

    routes.add(
        "POST", "/auth/login",
        [&](const DomainCall &call) {
            call.text("device_id");
            const auto memberId = directory.signIn(call.text("org_slug"), call.text("username"), call.text("password"));
            return signedIn(directory, memberId);
        },
        DomainRoutes::Access::Open);

    routes.add("POST", "/auth/logout", [&](const DomainCall &call) {
        directory.revokeToken(call.token);
        return QJsonObject();
    });

    routes.add("POST", "/organizations/{organization}/switch", [&](const DomainCall &call) {
        call.text("device_id");
        if (!directory.hasOrganization(call.param("organization")))
            throw DomainRefusal::notFound("组织不存在");
        const auto target = directory.membershipIn(call.callerId, call.param("organization"));
        if (!target)
            throw DomainRefusal::forbidden("不是该组织的成员");
        return signedIn(directory, *target);
    });

    routes.add("GET", "/organizations", [&](const DomainCall &call) {
        QJsonArray items;
        for (const auto &organization : directory.organizationsOf(call.callerId))
            items.append(organization);
        return QJsonObject{{"items", items}};
    });

    routes.add("GET", "/me", [&](const DomainCall &call) { return session(directory, call.callerId); });

    routes.add("PATCH", "/me", [&](const DomainCall &call) {
        const auto name = call.text("display_name");
        if (name.trimmed().isEmpty())
            throw DomainRefusal::badRequest("名称不能为空");
        return QJsonObject{{"user", directory.updateMember(call.callerId, {{"display_name", name}})}};
    });

    routes.add("POST", "/me/password", [&](const DomainCall &call) {
        if (!directory.checkPassword(call.callerId, call.text("current_password")))
            throw DomainRefusal(403, "wrong_password", "当前密码不正确");
        const auto password = call.text("new_password");
        const auto length = utf8Length(password);
        if (length < kShortestPassword || length > kLongestPassword)
            throw DomainRefusal::badRequest("新密码需为 12 到 72 个字节");
        directory.setPassword(call.callerId, password);
        return QJsonObject();
    });

    routes.add("POST", "/me/avatar", [&](const DomainCall &call) {
        if (!call.request.header("Content-Type").value_or(QByteArray()).startsWith("multipart/form-data") ||
            call.request.body.isEmpty())
            throw DomainRefusal::badRequest("请上传图片");
        if (call.request.body.size() > kLargestAvatarBytes)
            throw DomainRefusal(413, "file_too_large", "头像不能超过 2 MB");
        return QJsonObject{{"user", directory.updateMember(call.callerId, {{"avatar_id", newHexId(kAvatarIdBytes)}})}};
    });

    routes.add("DELETE", "/me/avatar", [&](const DomainCall &call) {
        return QJsonObject{{"user", directory.updateMember(call.callerId, {{"avatar_id", QJsonValue::Null}})}};
    });
}

} // namespace dravik::standin
