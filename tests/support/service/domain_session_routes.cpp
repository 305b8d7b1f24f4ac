// Signing in and out, switching organization, and the signed-in user's own account.
#include "base/text.h"
#include "base/units.h"
#include "support/service/service_domain.h"

namespace dravik::standin {

namespace {

// Both password limits are inclusive and apply to UTF-8 bytes, not characters: four Chinese
// characters of three bytes each already make 12.
constexpr qsizetype kShortestPassword = 12;
constexpr qsizetype kLongestPassword = 72;
// An upload of exactly this size is still accepted, as only a larger one is refused.
constexpr qsizetype kLargestAvatarBytes = 2_MiB;

// The organization is looked up from the member id, so the same person has a different member id,
// and gets a different session, in each organization.
QJsonObject session(Directory &directory, const QString &memberId)
{
    return {
        {"user", directory.member(memberId)},
        {"org", directory.organization(directory.organizationOf(memberId))},
    };
}

// Login and organization switch both answer with this: the session object plus a token issued for
// that member.
QJsonObject signedIn(Directory &directory, const QString &memberId)
{
    auto reply = session(directory, memberId);
    reply.insert("token", directory.issueToken(memberId));
    return reply;
}

// The "file" part of an avatar upload, with its media type told by its first bytes.
FormPart uploadedImage(const DomainCall &call)
{
    // The first part named "file" decides the outcome; later ones are never looked at. Each part
    // is a copy, so its declared media type can be replaced by the detected one before it is
    // returned.
    for (auto part : call.request.formParts()) {
        if (part.name != "file")
            continue;
        if (part.body.size() > kLargestAvatarBytes)
            throw DomainRefusal(413, "file_too_large", "头像文件不能超过 2 MB");
        if (part.body.startsWith("\x89PNG\r\n\x1a\n"))
            part.contentType = "image/png";
        else if (part.body.startsWith("\xff\xd8\xff"))
            part.contentType = "image/jpeg";
        else
            throw DomainRefusal::badRequest("头像格式无效");
        return part;
    }
    throw DomainRefusal::badRequest("请上传图片");
}

} // namespace

// The handlers capture the directory by reference and run long after this function has returned,
// so the Directory must outlive the routes.
void addSessionRoutes(DomainRoutes &routes, ServiceDomain &domain)
{
    auto &directory = domain.directory();

    routes.add(
        "POST", "/auth/login",
        [&](const DomainCall &call) {
            // Read only for its check: a missing or non-string device_id gives 400 before any
            // sign-in is tried. The value itself isn't used.
            call.text("device_id");
            const auto memberId = directory.signIn(call.text("org_slug"), call.text("username"), call.text("password"));
            return signedIn(directory, memberId);
        },
        DomainRoutes::Access::Open);

    routes.add("POST", "/auth/logout", [&](const DomainCall &call) {
        // Revokes the token this very request came with, not a token named in the body.
        directory.revokeToken(call.token);
        return QJsonObject();
    });

    routes.add("POST", "/organizations/{organization}/switch", [&](const DomainCall &call) {
        call.text("device_id");
        // An unknown organization is told apart from one the caller doesn't belong to: 404 for the
        // first, 403 for the second.
        if (!directory.hasOrganization(call.param("organization")))
            throw DomainRefusal::notFound("组织不存在");
        // The target is the caller's member id in the other organization, and the new token is
        // issued for that id. The token used for this request isn't revoked here.
        const auto target = directory.membershipIn(call.callerId, call.param("organization"));
        if (!target)
            throw DomainRefusal::forbidden("不是该组织的成员");
        return signedIn(directory, *target);
    });

    routes.add("GET", "/organizations",
               [&](const DomainCall &call) { return listOf(directory.organizationsOf(call.callerId)); });

    routes.add("GET", "/me", [&](const DomainCall &call) { return session(directory, call.callerId); });

    routes.add("PATCH", "/me", [&](const DomainCall &call) {
        const auto name = call.text("display_name");
        // Trimming serves only this check; the name is stored as sent, with any outer spaces.
        if (name.trimmed().isEmpty())
            throw DomainRefusal::badRequest("名称不能为空");
        return QJsonObject{{"user", directory.updateMember(call.callerId, {{"display_name", name}})}};
    });

    routes.add("POST", "/me/password", [&](const DomainCall &call) {
        // Checked before the new password is even read, so a wrong current password gives 403
        // whatever the new one looks like.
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
        // The image comes from the request's form parts, because call.body is empty for a
        // multipart upload.
        const auto image = uploadedImage(call);
        return QJsonObject{{"user", directory.setAvatar(call.callerId, image.body, image.contentType)}};
    });

    routes.add("DELETE", "/me/avatar",
               [&](const DomainCall &call) { return QJsonObject{{"user", directory.removeAvatar(call.callerId)}}; });
}

} // namespace dravik::standin
