// The conversations hidden on this device only, each with a button that shows it in the list again. Restores run
// one at a time.
#pragma once

#include "base/task.h"
#include "ui/kit/page.h"

#include <optional>

class QVBoxLayout;

namespace dravik {

class AppState;
class EmptyState;

class HiddenConversationsPage : public Page {
    Q_OBJECT

public:
    HiddenConversationsPage(AppState &state, QWidget *parent = nullptr);

    const std::optional<QString> &restoring() const { return m_restoring; }
    // The ids of the rows shown, in order.
    QStringList shownIds() const { return m_shownIds; }

    Task<> restore(QString conversationId);

private:
    void updateNow();

    AppState &m_state;
    std::optional<QString> m_restoring;
    QStringList m_shownIds;
    EmptyState *m_empty;
    QWidget *m_list;
    QVBoxLayout *m_rows;
    QWidget *m_scroll;
};

} // namespace dravik
