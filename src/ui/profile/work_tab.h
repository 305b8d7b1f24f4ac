// The work tab: the tasks that digital employees report, newest first, one card each, and a task's details in a
// sheet from which its result files are downloaded and opened.
#pragma once

#include "base/task.h"
#include "core/records/task_record.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace dravik {

class AppState;
class EmptyState;
class PullToRefresh;
class ScrollPane;

class WorkTab : public QWidget {
    Q_OBJECT

public:
    WorkTab(AppState &state, std::function<Task<>()> refresh, QWidget *parent = nullptr);

    // The state's tasks, newest update first.
    static QList<TaskRecord> sortedTasks(const QList<TaskRecord> &tasks);
    // The cards shown, in order.
    QList<QWidget *> cards() const;
    EmptyState &placeholder() const { return *m_placeholder; }

    Task<> taskDetails(TaskRecord task);
    Task<> openResultFile(QString fileId);

private:
    void updateNow();

    AppState &m_state;
    QList<TaskRecord> m_shown;
    ScrollPane *m_scroll;
    QVBoxLayout *m_cards;
    EmptyState *m_placeholder;
    PullToRefresh *m_pull;
};

} // namespace dravik
