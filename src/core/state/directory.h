// Changes to members and to the signed-in user's own profile, the organization shortcuts for quick switching, and
// the secure-input prompts already offered. Administrators delete digital employees and set a member's role,
// department or manager; every user changes their own name, password and avatar. Replies are applied through
// AppState::updateMember, and a reply that arrives after the session changed, or after the user lost the rights
// the change needed, is dropped.
//
// AppState calls reset() when the session is released; loadOrganizationShortcuts() is the screens' to start.
#pragma once

#include "base/async.h"
#include "core/records/member_record.h"
#include "core/state/secure_prompts.h"

#include <optional>

namespace dravik {

class AppState;

class Directory : public QObject {
public:
    explicit Directory(AppState &state);

    // Members, for administrators.
    Task<> deleteMember(QString memberId);
    Task<> updateMemberRole(QString memberId, QString role);
    Task<> updateMemberDepartment(QString memberId, QString departmentId);
    Task<> setAgentManager(QString memberId, QString managerId);
    bool canDeleteMember(const MemberRecord &member) const;
    static bool isAssignedMember(const MemberRecord &member) { return member.isAssigned(); }

    // The signed-in user's profile.
    Task<> updateDisplayName(QString name);
    // Signs the user out when it succeeds.
    Task<> changePassword(QString currentPassword, QString newPassword);
    // Without a path, back to the default avatar.
    Task<> updateAvatar(std::optional<QString> path);

    // Fills the state's shortcuts: the current organization first, then the most recent ones. A newer call wins.
    Task<> loadOrganizationShortcuts();

    bool offerSecurePrompt(const QString &conversationId, const QString &requestId);
    void retrySecurePrompt(const QString &conversationId, const QString &requestId, quint64 generation);

    // Prompts are kept across sessions: those of an older generation can never match again.
    void reset() {}

private:
    Task<> manageMember(QString memberId, QString path, OrderedJson body);
    Task<> applyManaged(QString memberId, QString path, OrderedJson body);

    AppState &m_state;
    SecurePrompts m_prompts;
};

} // namespace dravik
