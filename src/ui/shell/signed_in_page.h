// What the signed-in user sees until the home screen is there: a plain page naming them and their organization.
#pragma once

#include <QWidget>

namespace dravik {

class AppState;
class Label;
class WindowCloseController;

class SignedInPage : public QWidget {
    Q_OBJECT

public:
    SignedInPage(AppState &state, WindowCloseController &closeController, QWidget *parent = nullptr);

private:
    AppState &m_state;
    Label *m_name;
    Label *m_organization;

    void update();
};

} // namespace dravik
