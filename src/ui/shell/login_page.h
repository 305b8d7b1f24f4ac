// The sign-in screen, shown whenever nobody is signed in: a service address, an organization identifier, an account
// and a password, signed in through the application state, and the way to join an organization by invitation.
// It is made for the keyboard: the address has the focus, Enter moves down and, in the password, signs in. A failure
// shows above the button and leaves what was typed in place.
#pragma once

#include "base/task.h"
#include "ui/kit/page.h"

namespace dravik {

class AppState;
class Button;
class Label;
class TextField;

class LoginPage : public Page {
    Q_OBJECT

public:
    // The address the field starts with: none, since every organization runs its own service.
    static inline const QString kDefaultServiceAddress = {};
    static inline const QString kServiceAddressHint = "https://im.example.com";
    // The content's widest, in logical pixels.
    static constexpr int kContentWidth = 420;

    explicit LoginPage(AppState &state, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    QString shownError() const;

private:
    AppState &m_state;
    TextField *m_server;
    TextField *m_organization;
    TextField *m_account;
    TextField *m_password;
    Label *m_error;
    Button *m_submit;
    Button *m_join;
    bool m_busy = false;

    QWidget *header();
    QWidget *note();
    Task<> submit();
    Task<> openJoin();
    void setBusy(bool busy);
    void setError(const QString &text);
};

} // namespace dravik
