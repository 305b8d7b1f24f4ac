// The page "连接与授权", where a person looks after what agents may do on their behalf: credential connections,
// contacts with other organizations' agents, mail automation, task sessions, standing grants, the audit trail and
// protected devices. Each of the nine tabs lists its records as cards with the actions their state allows; every
// write goes through the page's ConnectionDesk, and the lists are read again after it.
#pragma once

#include "base/task.h"
#include "core/agents/connection_records.h"
#include "ui/kit/page.h"

#include <QHash>

class QStackedWidget;
class QVBoxLayout;

namespace dravik {

class AppState;
class Button;
class ConnectionDesk;
class IconButton;
class Label;
class ProgressBar;
class TabBar;

class ConnectionAuthorizationPage : public Page {
    Q_OBJECT

public:
    explicit ConnectionAuthorizationPage(AppState &state, QWidget *parent = nullptr);
    ~ConnectionAuthorizationPage() override;

    ConnectionDesk &desk() const { return *m_desk; }
    TabBar &tabs() const { return *m_tabs; }
    // The cards of a tab, in order.
    QList<QWidget *> cards(ConnectionTab tab) const;

private:
    struct TabView {
        QVBoxLayout *column = nullptr;
        Label *empty = nullptr;
        QList<QJsonObject> shown;
        QList<QWidget *> cards;
    };

    void sync();
    void showRecords(ConnectionTab tab, TabView &view);
    QWidget *buildCard(ConnectionTab tab, const ConnectionTabRecord &record);
    QList<Button *> actionsOf(ConnectionTab tab, const ConnectionTabRecord &record);
    QList<Button *> connectionActions(const CredentialConnectionRecord &connection, bool automation);
    QList<Button *> contactActions(const CredentialContactRecord &contact);
    Button *actionButton(const QString &label, std::function<void()> pressed);

    Task<> requestContact();
    Task<> pair();
    Task<> createAutomation(CredentialConnectionRecord connection, bool createRule, std::optional<MailRuleRecord> rule);

    AppState &m_state;
    ConnectionDesk *m_desk;
    IconButton *m_contact;
    IconButton *m_refresh;
    IconButton *m_pair = nullptr;
    TabBar *m_tabs;
    ProgressBar *m_progress;
    Button *m_retry;
    Label *m_error;
    QStackedWidget *m_stack;
    QHash<ConnectionTab, TabView> m_views;
    QList<QPointer<Button>> m_actions;
};

} // namespace dravik
