// The dialogs that show once what the service or the administrator hands out only once: a new colleague's sign-in
// details, and a new digital employee's credential. What they show lives only in them and goes with them.
#pragma once

#include "ui/admin/member_creation_form.h"

namespace dravik {

class IconButton;

class LoginInformationDialog : public Dialog {
    Q_OBJECT

public:
    // Shown while the password is hidden, whatever its length.
    static inline const QString kMaskedPassword = QStringLiteral("••••••••••••");

    LoginInformationDialog(AppState &state, LoginInformation login, QWidget *parent = nullptr);

    bool isRevealed() const { return m_revealed; }
    TextField &passwordValue() const { return *m_password; }
    IconButton &reveal() const { return *m_reveal; }

private:
    void update();

    AppState &m_state;
    LoginInformation m_login;
    bool m_revealed = false;
    TextField *m_password;
    IconButton *m_reveal;
};

class CredentialDialog : public Dialog {
    Q_OBJECT

public:
    CredentialDialog(AppState &state, QString credential, QWidget *parent = nullptr);
};

} // namespace dravik
