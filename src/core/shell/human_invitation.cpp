/*
 * Turns pasted text into an invitation whose fields have been checked. parse() goes from the cheap
 * checks to the detailed ones: size, JSON, type and version, then field by field. The helpers
 * leave through refuse(), so an invitation is returned only when none of them objected.
 */
#include "core/shell/human_invitation.h"

#include "base/digest.h"
#include "base/errors.h"
#include "base/ids.h"
#include "base/json.h"
#include "base/time.h"

#include <QJsonObject>
#include <QUrl>

namespace dravik {
namespace {

[[noreturn]] void refuse()
{
    throw FormatError(HumanInvitation::kInvalidMessage);
}

// A limit, in UTF-16 units, also rules out an empty text. Without one an empty text passes here,
// and the caller's next check has to catch it, as checkServerAddress() does for the server
// address.
QString requiredText(const QJsonObject &object, const QString &key, qsizetype limit = -1)
{
    const auto value = object.value(key);
    if (!value.isString())
        refuse();
    const auto text = value.toString();
    if (limit >= 0 && (text.isEmpty() || text.size() > limit))
        refuse();
    return text;
}

// A string, or empty when the key is missing or null; any other type is refused.
std::optional<QString> optionalText(const QJsonObject &object, const QString &key)
{
    const auto value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        refuse();
    return value.toString();
}

void checkServerAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    // A port or a path is let through; a user name, query or fragment is not.
    if (!url.isValid() || url.scheme() != "https" || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        url.hasQuery() || url.hasFragment())
        refuse();
}

QString withoutTrailingSlashes(QString address)
{
    while (address.endsWith('/'))
        address.chop(1);
    return address;
}

} // namespace

HumanInvitation HumanInvitation::parse(const QString &text)
{
    if (text.size() > kTextLimit)
        refuse();
    const auto object = json::tryParseObject(text.trimmed().toUtf8());
    if (!object)
        refuse();
    if (object->value("type") != QJsonValue("human_invitation"))
        refuse();
    const auto version = object->value("version");
    if (!version.isDouble() || version.toDouble() != 1)
        refuse();

    HumanInvitation invitation;
    const auto server = requiredText(*object, "server_url");
    checkServerAddress(server);
    // The storage key is built from this shortened form, so the same address with and without a
    // final "/" leads to the same stored enrollment.
    invitation.m_serverAddress = withoutTrailingSlashes(server);
    invitation.m_organizationSlug = requiredText(*object, "org_slug", kSlugLimit);
    invitation.m_inviteToken = requiredText(*object, "invite_token", kTokenLimit);
    const auto name = optionalText(*object, "org_name");
    const auto displayName = optionalText(*object, "display_name");
    invitation.m_organizationName = name.value_or(invitation.m_organizationSlug);
    invitation.m_displayName = displayName.value_or(QString());
    const auto expiry = parseTime(requiredText(*object, "expires_at"));
    if (!expiry)
        refuse();
    // Only has to be a readable time; one that is already past is accepted here.
    invitation.m_expiresAt = *expiry;
    return invitation;
}

QString HumanInvitation::newEnrollmentId()
{
    return newHexId(kEnrollmentIdBytes);
}

QString HumanInvitation::retryStorageKey() const
{
    // The hash keeps the token itself out of the key's name. The line break separates the parts:
    // without it, "ab" with "c" and "a" with "bc" would share a key. A change to this format would
    // leave ids stored earlier unfound.
    return "human-enrollment:" + sha256Hex((m_serverAddress + '\n' + m_inviteToken).toUtf8());
}

} // namespace dravik
