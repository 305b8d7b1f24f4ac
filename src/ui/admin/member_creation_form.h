// The form that adds a member by hand: a human colleague who signs in on a phone, or a digital employee. It sends
// the new member to the service and ends with what the service handed out, and, for a person, the sign-in details
// to pass on; it closes by itself, with nothing, once the user may no longer manage the organization.
#pragma once

#include "base/task.h"
#include "core/admin/admin_records.h"
#include "core/state/organization_scope.h"
#include "ui/kit/dialog.h"

#include <memory>

namespace dravik {

class Api;
class AppState;
class ChoiceField;
class DepartmentField;
class Label;
class Switch;
class TextField;

// The four items a new colleague signs in with.
struct LoginInformation {
    QString server;
    QString organizationSlug;
    QString username;
    QString password;

    // "维岚 App 登录信息" and the four items in clear, as they are copied.
    QString copyText() const;
};

// What the form ends with after a creation.
struct MemberCreation {
    MemberCreationRecord reply;
    std::optional<LoginInformation> login;
};

class MemberCreationForm : public Dialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 360;
    static constexpr int kTextLength = 60;

    // What a creation gave goes into `outcome`, which the opener shares, since the form may be gone by the time
    // its opener reads it.
    MemberCreationForm(AppState &state, std::shared_ptr<std::optional<MemberCreation>> outcome,
                       QWidget *parent = nullptr);

    ChoiceField &kind() const { return *m_kind; }
    TextField &displayName() const { return *m_displayName; }
    TextField &username() const { return *m_username; }
    DepartmentField &department() const { return *m_department; }
    TextField &password() const { return *m_password; }
    Switch &realtimeAudio() const { return *m_realtimeAudio; }
    Button &createButton() const { return *m_create; }

    Task<> create();

private:
    bool isHuman() const { return m_kindValue == "human"; }
    void authorityChanged();
    void update();

    AppState &m_state;
    OrganizationScope m_scope;
    std::shared_ptr<Api> m_api;
    QString m_userId;
    QString m_kindValue = "human";
    QString m_departmentId;
    bool m_busy = false;
    std::shared_ptr<std::optional<MemberCreation>> m_outcome;

    QWidget *m_fields;
    QWidget *m_pane = nullptr;
    ChoiceField *m_kind;
    Label *m_humanNote;
    TextField *m_displayName;
    TextField *m_username;
    DepartmentField *m_department;
    QWidget *m_passwordBlock;
    TextField *m_password;
    QWidget *m_audioBlock;
    Switch *m_realtimeAudio;
    Button *m_create;
};

} // namespace dravik
