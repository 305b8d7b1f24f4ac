/*
 * Sends member and profile changes to the service and brings AppState in line once they succeed.
 * Code that waits on the service first records who is signed in, by a session guard or by the
 * client and user id, and compares again afterwards, since the session can change during the wait.
 * Role, department and manager changes meet in applyManaged(), while a deletion edits the member
 * list itself and then synchronises. The organization shortcuts combine the service's list with
 * ids remembered in the vault.
 */
#include "core/state/directory.h"

#include "core/api/api.h"
#include "core/avatars/avatar_cache.h"
#include "core/records/session_reply.h"
#include "core/state/app_state.h"
#include "core/state/recent_organizations.h"
#include "core/state/session_guard.h"
#include "core/state/vault.h"
#include "core/sync/event_sync.h"

namespace dravik {

Directory::Directory(AppState &state)
    : m_state(state)
{
}

Task<> Directory::deleteMember(QString memberId)
{
    const auto session = m_state.guard(SessionGuard::ApiCheck | SessionGuard::GenerationCheck);
    session.requireApi();
    co_await session.api().request("DELETE", ApiPath("members") / memberId);
    // The service has deleted the member by now; only the local changes are skipped, since they
    // would land in another session's state.
    if (!session.current())
        co_return;
    m_state.markMemberDeleted(memberId);
    auto members = m_state.members();
    members.removeIf([&](const MemberRecord &member) { return member.id() == memberId; });
    m_state.setMembers(members);
    m_state.avatars().invalidate(memberId);
    // A refresh started before the deletion must not bring the member back.
    m_state.raiseMemberRevision();
    m_state.publish();

    // Catch up with what the deletion changed elsewhere; the deletion itself is applied already.
    std::exception_ptr failure;
    // Without a sync object the refresh runs alone; after a failed catch-up it is skipped. Neither
    // failure reaches the caller, because the deletion has succeeded.
    if (const auto sync = m_state.sync())
        failure = co_await settled(sync->catchUp());
    if (!failure)
        failure = co_await settled(m_state.refresh());
    if (failure)
        m_state.publish();
}

Task<> Directory::updateMemberRole(QString memberId, QString role)
{
    co_await manageMember(memberId, "role", OrderedJson{{"role", role}});
}

Task<> Directory::updateMemberDepartment(QString memberId, QString departmentId)
{
    co_await manageMember(memberId, "department", OrderedJson{{"department_id", departmentId}});
}

Task<> Directory::setAgentManager(QString memberId, QString managerId)
{
    // Checked here and not through manageMember() so that the refusal has its own wording.
    if (!m_state.isOrganizationAdmin())
        throw StateError("仅原组织管理员可设置领导");
    co_await applyManaged(memberId, "manager", OrderedJson{{"manager_id", managerId}});
}

Task<> Directory::manageMember(QString memberId, QString path, OrderedJson body)
{
    if (!m_state.isOrganizationAdmin())
        throw StateError("仅组织管理员可管理成员");
    co_await applyManaged(memberId, path, body);
}

// Checks administrator rights only after the reply, so callers must check them before calling. The
// path is the last part of the address: "role" for member m1 patches members/m1/role.
Task<> Directory::applyManaged(QString memberId, QString path, OrderedJson body)
{
    const auto session = m_state.guard(SessionGuard::ApiCheck | SessionGuard::GenerationCheck);
    session.requireApi();
    const auto rights = m_state.accessRevision();
    const SessionReply reply(co_await session.api().request("PATCH", ApiPath("members") / memberId / path, body));
    // The revision also catches rights that were lost and regained during the wait, which the
    // administrator check alone would miss.
    if (!session.current() || rights != m_state.accessRevision() || !m_state.isOrganizationAdmin())
        co_return;
    m_state.updateMember(reply.user());
    m_state.publish();
}

bool Directory::canDeleteMember(const MemberRecord &member) const
{
    // Even an administrator gets false for a human member or for an agent that is assigned.
    return m_state.isOrganizationAdmin() && member.isAgent() && !member.isAssigned();
}

Task<> Directory::updateDisplayName(QString name)
{
    const auto client = requireClient(m_state.api());
    const auto userId = m_state.userId();
    const SessionReply reply(co_await client->request("PATCH", ApiPath("me"), OrderedJson{{"display_name", name}}));
    if (m_state.api() != client || m_state.userId() != userId)
        co_return;
    m_state.updateMember(reply.user());
    m_state.publish();
}

Task<> Directory::changePassword(QString currentPassword, QString newPassword)
{
    const auto client = requireClient(m_state.api());
    const auto userId = m_state.userId();
    co_await client->request("POST", ApiPath("me") / "password",
                             OrderedJson{{"current_password", currentPassword}, {"new_password", newPassword}});
    // A refused request throws before this, leaving the user signed in. The comparison keeps a
    // late answer from signing out a session that began meanwhile.
    if (m_state.api() == client && m_state.userId() == userId)
        co_await m_state.logout();
}

Task<> Directory::updateAvatar(std::optional<QString> path)
{
    const auto client = requireClient(m_state.api());
    const auto userId = m_state.userId();
    // Both branches answer with the updated user, so uploading and removing share the steps below.
    const SessionReply reply(path ? co_await client->uploadAvatar(*path)
                                  : co_await client->request("DELETE", ApiPath("me") / "avatar"));
    if (m_state.api() != client || m_state.userId() != userId)
        co_return;
    m_state.updateMember(reply.user());
    m_state.publish();
}

Task<> Directory::loadOrganizationShortcuts()
{
    const auto session = m_state.guard(SessionGuard::ApiCheck | SessionGuard::GenerationCheck);
    // Raised before the checks below, so even a call that returns early makes a running one drop
    // its result.
    const auto revision = m_state.raiseShortcutsRevision();
    const auto current = [this, session, revision] {
        return session.current() && revision == m_state.shortcutsRevision();
    };
    const auto user = m_state.user();
    const auto organizationId = m_state.organization() ? m_state.organization()->id() : QString();
    if (!session.apiPointer() || !user || !user->isHuman() || m_state.switchingOrganization() ||
        organizationId.isEmpty())
        co_return;

    const auto organizations = co_await session.api().list<OrganizationRecord>(ApiPath("organizations"));
    if (!current())
        co_return;
    if (organizations.isEmpty()) {
        m_state.setOrganizationShortcuts({});
        m_state.publish();
        co_return;
    }

    // The service lists the caller's member id in each organization; it names the account on this service.
    const auto accountUserId = organizations.first().userId().value_or(user->id());
    // Keyed by server and account id, not by the current member id, so that switching organization
    // finds the same remembered list.
    const auto key = recentOrganizationsKey(session.api().server(), accountUserId);
    const auto storage = m_state.platform().secureStorage;
    const auto remembered = parseRecentOrganizationIds(co_await vaultRead(storage, key));
    if (!current())
        co_return;
    const auto shortcuts = recentOrganizationChoices(organizations, remembered, organizationId);
    m_state.setOrganizationShortcuts(shortcuts);
    m_state.publish();

    QStringList ids;
    for (const auto &organization : shortcuts)
        ids.append(organization.id());
    // Written after publishing, so a failed write leaves the shortcuts on screen. The ids chosen
    // now are the ones the next call reads.
    co_await vaultWrite(storage, key, writeRecentOrganizationIds(ids));
}

bool Directory::offerSecurePrompt(const QString &conversationId, const QString &requestId)
{
    return m_prompts.offer(qint64(m_state.sessionGeneration()), conversationId, requestId);
}

void Directory::retrySecurePrompt(const QString &conversationId, const QString &requestId, quint64 generation)
{
    // Takes the generation from the caller, not the current one, so a late retry from session 4
    // cannot touch a prompt offered in session 5.
    m_prompts.retry(qint64(generation), conversationId, requestId);
}

} // namespace dravik
