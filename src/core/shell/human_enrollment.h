// Joining an organization with a human-colleague invitation: the invitee's account is created by an enrollment
// request to the invitation's service and then signed in. One enrollment id is kept in the secure storage for the
// invitation until the sign-in succeeds, so a retry, even after a restart, continues the same enrollment instead of
// creating a second account. The enrollment is owned by the screen that runs it; when it goes, its sign-in is
// cancelled.
#pragma once

#include "base/task.h"
#include "core/shell/human_invitation.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace dravik {

class Api;
class AppState;

class HumanEnrollment : public QObject {
public:
    static constexpr qsizetype kUsernameLimitBytes = 100;
    static constexpr qsizetype kDisplayNameLimitBytes = 200;
    static constexpr qsizetype kPasswordShortestBytes = 12;
    static constexpr qsizetype kPasswordLongestBytes = 72;

    static inline const QString kBadNames = "请填写有效的登录账号（最多 100 字节）和姓名（最多 200 字节）";
    static inline const QString kBadPassword = "密码需要 12–72 字节，且两次输入相同";
    static inline const QString kOrganizationMismatch = "服务器返回的组织与邀请不一致";

    HumanEnrollment(AppState &state, HumanInvitation invitation, QObject *parent = nullptr);
    ~HumanEnrollment() override;

    const HumanInvitation &invitation() const { return m_invitation; }
    // An attempt has been made with the current input, which may not change now.
    bool locked() const { return m_locked; }
    // The service has created the account; only the sign-in is left.
    bool joined() const { return m_joined; }

    // What is wrong with the input, or nothing. The account and name are trimmed; the password counts as typed.
    static std::optional<QString> inputProblem(const QString &account, const QString &name, const QString &password,
                                               const QString &confirmation);

    // One attempt: creates the account unless it exists already, then signs in. On failure the input stays locked,
    // unless the service refused it so that it can be corrected.
    Task<> join(QString account, QString name, QString password);

    // The text that shows a failure of join().
    QString failureText(const std::exception_ptr &failure) const;

private:
    QPointer<AppState> m_state;
    HumanInvitation m_invitation;
    std::shared_ptr<Api> m_api;
    std::optional<QString> m_enrollmentId;
    std::optional<quint64> m_pendingLogin;
    bool m_locked = false;
    bool m_joined = false;

    Task<> attempt(QString account, QString name, QString password);
    Task<> enrollmentId();
    Task<> enroll(QString account, QString name, QString password);
};

} // namespace dravik
