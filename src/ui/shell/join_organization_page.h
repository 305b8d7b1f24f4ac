// Joining an organization with an invitation from its administrator. The invitee pastes the invitation, which is read
// on this device alone; they check the organization it names, choose an account, a name and a password, and join:
// the account is created and signed in at once. A failed attempt can be retried without creating a second account.
#pragma once

#include "base/task.h"
#include "ui/kit/page.h"

namespace dravik {

class AppState;
class Button;
class HumanEnrollment;
class Label;
class TextArea;
class TextField;

class JoinOrganizationPage : public Page {
    Q_OBJECT

public:
    static inline const QString kTitle = "通过邀请加入";
    static constexpr int kContentWidth = 480;
    static constexpr int kInvitationLines = 6;

    explicit JoinOrganizationPage(AppState &state, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    QString shownError() const;

private:
    AppState &m_state;
    HumanEnrollment *m_enrollment = nullptr;
    QWidget *m_content;
    QWidget *m_pasteView;
    QWidget *m_reviewView = nullptr;
    TextArea *m_invitation;
    TextField *m_username = nullptr;
    TextField *m_name = nullptr;
    TextField *m_password = nullptr;
    TextField *m_confirmation = nullptr;
    Label *m_retryNote = nullptr;
    Button *m_submit = nullptr;
    Button *m_back = nullptr;
    Label *m_error;
    bool m_busy = false;

    QWidget *pasteView();
    QWidget *reviewView();
    void parse();
    Task<> join();
    void setError(const QString &text);
    void update();
};

} // namespace dravik
