// How much of its weekly budget a digital employee has used, on a line that reads it again when tapped, and for a
// human viewer a second line that opens the employee's quota reset cards. Screens that show an employee (the chat's
// menu, the member details) put it in; it shows nothing once the session or organization it was given has changed
// or the employee is gone.
#pragma once

#include "base/task.h"
#include "core/state/organization_scope.h"

#include <QWidget>

namespace dravik {

class AppState;
class Label;
class Tile;

class WeeklyUsageRow : public QWidget {
    Q_OBJECT

public:
    WeeklyUsageRow(AppState &state, OrganizationScope scope, QString agentId, QWidget *parent = nullptr);

    // Another employee or another session's scope: the usage is read again.
    void setAgent(OrganizationScope scope, QString agentId);
    const QString &agentId() const { return m_agentId; }

    // The signed-in user is a person, who may see and spend reset cards.
    bool isHuman() const;
    // The scope still holds and the employee is not deleted.
    bool isCurrent() const;
    // What the usage line shows at its end: "读取中…", the usage, or "暂不可用".
    const QString &usageText() const { return m_usageText; }
    bool isLoading() const { return m_loading; }

    Tile &usageLine() const { return *m_usageLine; }
    Tile &cardsLine() const { return *m_cardsLine; }

    // Reads the usage again; the line follows the latest request only.
    Task<> load();
    Task<> openCards();

private:
    void updateNow();

    AppState &m_state;
    OrganizationScope m_scope;
    QString m_agentId;
    quint64 m_request = 0;
    bool m_loading = false;
    QString m_usageText;
    Tile *m_usageLine;
    Tile *m_cardsLine;
    Label *m_usageState;
};

// The row as an entry of a pop-up menu, such as the chat's: it fills the entry and reports the height it needs.
// Tapping its lines acts on the lines only; it stands for no value of the menu.
class WeeklyUsageMenuEntry : public QWidget {
    Q_OBJECT

public:
    explicit WeeklyUsageMenuEntry(WeeklyUsageRow *row, QWidget *parent = nullptr);

    WeeklyUsageRow &row() const { return *m_row; }
    QSize sizeHint() const override;

private:
    WeeklyUsageRow *m_row;
};

} // namespace dravik
