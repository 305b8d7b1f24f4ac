// A digital employee's quota reset cards, each spent after a confirmation to set the week's usage back to zero for
// everyone who works with the employee. It checks at every step that it still shows the same employee to the same
// person in the same session, and once that no longer holds it says so and only closes.
#pragma once

#include "base/task.h"
#include "core/state/organization_scope.h"
#include "core/usage/weekly_usage.h"
#include "ui/kit/dialog.h"

#include <functional>
#include <optional>

class QVBoxLayout;

namespace dravik {

class AppState;
class Label;
class Spinner;

class QuotaResetCardsDialog : public Dialog {
    Q_OBJECT

public:
    QuotaResetCardsDialog(AppState &state, OrganizationScope scope, QString agentId, std::function<bool()> isCurrent,
                          std::function<void()> onUsed, QWidget *parent = nullptr);

    const std::optional<ResetCard> &selected() const { return m_selected; }
    const QString &notice() const { return m_notice; }
    bool isUsing() const { return m_using; }
    // The cards listed now.
    const QList<ResetCard> &cards() const { return m_cards; }

    Task<> load();
    void select(const ResetCard &card);
    Task<> useCard(ResetCard card);

private:
    void updateNow();
    void showCards();
    QString employeeName() const;

    AppState &m_state;
    OrganizationScope m_scope;
    QString m_agentId;
    std::function<bool()> m_isCurrent;
    std::function<void()> m_onUsed;

    quint64 m_request = 0;
    bool m_loading = false;
    std::optional<QString> m_loadError;
    QList<ResetCard> m_cards;
    std::optional<ResetCard> m_selected;
    bool m_using = false;
    QString m_notice;

    Label *m_gone;
    Label *m_noticeLabel;
    Spinner *m_spinner;
    Label *m_listText;
    QWidget *m_list;
    QVBoxLayout *m_rows;
    Label *m_confirmation;
    QWidget *m_confirmationPane = nullptr;
    Button *m_refresh;
    Button *m_close;
    Button *m_cancel;
    Button *m_confirm;
};

} // namespace dravik
