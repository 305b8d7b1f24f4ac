/*
 * Shows the tasks in the state as cards, latest update first, or a placeholder when there are
 * none. Each change of AppState runs updateNow(), which sorts the tasks, compares them with
 * m_shown and replaces the cards if they differ. A card holds a copy of its task and hands it to
 * taskDetails(), whose sheet returns the id of a chosen result file. openResultFile() then fetches
 * that file's record, downloads it and opens it, bound to the session in which it began.
 */
#include "ui/profile/work_tab.h"

#include "base/errors.h"
#include "core/api/api.h"
#include "core/media/attachment_downloads.h"
#include "core/records/file_record.h"
#include "core/state/app_state.h"
#include "core/state/session_guard.h"
#include "platform/opener.h"
#include "ui/common/person_avatar.h"
#include "ui/kit/display_text.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/gestures.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/progress.h"
#include "ui/kit/sheet.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/tile.h"

#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kCardAvatarSize = 28;

Label *line(const QString &text, theme::TextStyle style = theme::TextStyle::Body, const QColor &color = theme::kText)
{
    auto *label = new Label(text, style);
    label->setColor(color);
    label->setWrapping(true);
    return label;
}

// One task's card; it opens the task's details when clicked or when Enter or Space is pressed on it.
class TaskCard : public Card {
public:
    // The content is set once from the given task and has no update of its own; a changed task
    // gets a new card from WorkTab::updateNow().
    TaskCard(AppState &state, const TaskRecord &task, std::function<void()> open)
        : m_open(std::move(open))
    {
        setObjectName("task-card");
        setOutlined(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(task.title());
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(theme::kGapSmall + 2);

        const auto agent = state.member(task.agentId());
        // The fallback covers both an agent that the state does not know and one with an empty
        // name.
        const QString name = agent && !agent->displayName().isEmpty() ? agent->displayName() : "数字员工";
        auto *head = new QHBoxLayout;
        head->setSpacing(theme::kGap);
        head->addWidget(new PersonAvatar(state, agent, {.name = name, .size = kCardAvatarSize}));
        auto *agentName = line(name, theme::TextStyle::BodyStrong);
        // line() wraps by default. The name and the status turn that off to stay on one line, and
        // the name's stretch pushes the status to the far end.
        agentName->setWrapping(false);
        agentName->setObjectName("task-agent");
        head->addWidget(agentName, 1);
        auto *status = line(statusLabel(task.rawStatus().toVariant()), theme::TextStyle::Caption, theme::kPrimary);
        status->setWrapping(false);
        status->setObjectName("task-status");
        head->addWidget(status);
        column->addLayout(head);

        auto *title = line(task.title(), theme::TextStyle::Title);
        title->setObjectName("task-title");
        column->addWidget(title);
        // A missing step and an empty one are treated alike.
        if (const QString step = task.step().value_or(QString()); !step.isEmpty())
            column->addWidget(line(step, theme::TextStyle::Body, theme::kSecondaryText));
        // Without a reported value there is no bar at all, so unknown progress does not look like
        // 0%.
        if (const auto progress = task.reportedProgress()) {
            auto *bar = new ProgressBar;
            bar->setObjectName("task-progress");
            // The task reports percent and the bar takes a fraction: 45 becomes 0.45.
            bar->setValue(*progress / 100);
            column->addWidget(bar);
        }
        column->addWidget(
            line("更新于 " + shortTime(task.updatedAtText()), theme::TextStyle::Caption, theme::kSecondaryText));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on release and inside the card, so a press can be called off by moving the pointer
        // away before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_open();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
            m_open();
            return;
        }
        // Other keys have to go to the base class, or the card would swallow them.
        Card::keyPressEvent(event);
    }

private:
    std::function<void()> m_open;
};

// Compares position by position, so both lists must be in the same order. The whole JSON counts,
// including fields that the card does not show but the details might use.
bool sameTasks(const QList<TaskRecord> &a, const QList<TaskRecord> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype index = 0; index < a.size(); ++index) {
        if (a.at(index).json() != b.at(index).json())
            return false;
    }
    return true;
}

} // namespace

WorkTab::WorkTab(AppState &state, std::function<Task<>()> refresh, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_scroll(new ScrollPane)
    , m_cards(nullptr)
    , m_placeholder(new EmptyState(Icon("clipboard-check", Icon::Shape::Outlined), "数字员工的工作进展",
                                   "Agent 主动上报任务后，会在这里显示。"))
{
    setObjectName("work-tab");
    m_placeholder->setObjectName("work-placeholder");
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(theme::kGapLarge, theme::kGap, theme::kGapLarge, theme::kGapLarge);
    column->setSpacing(theme::kGapMedium);
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(theme::kGapMedium);
    column->addLayout(m_cards);
    // The placeholder's stretch lets it fill the free height when there are no cards. While it is
    // hidden, the spacer after it takes that height and keeps the cards at the top.
    column->addWidget(m_placeholder, 1);
    column->addStretch();
    m_scroll->setWidget(content);
    m_pull = new PullToRefresh(*m_scroll, std::move(refresh));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    connect(&m_state, &AppState::changed, this, &WorkTab::updateNow);
    // Fills the tab from the tasks already in the state, without waiting for a change. It needs
    // m_cards, which is null until the body above creates it.
    updateNow();
}

// Compares the update times as text, which gives the order in time only while they share one
// format with the largest unit first: "2024-05-02" sorts before "2024-05-01" here. The list passed
// in is left as it was.
QList<TaskRecord> WorkTab::sortedTasks(const QList<TaskRecord> &tasks)
{
    QList<TaskRecord> sorted = tasks;
    std::sort(sorted.begin(), sorted.end(),
              [](const TaskRecord &a, const TaskRecord &b) { return a.updatedAtText() > b.updatedAtText(); });
    return sorted;
}

// In the order shown, which is that of m_shown.
QList<QWidget *> WorkTab::cards() const
{
    QList<QWidget *> cards;
    for (int index = 0; index < m_cards->count(); ++index)
        cards.append(m_cards->itemAt(index)->widget());
    return cards;
}

// Only a change of the tasks rebuilds the cards; other changes of the state leave them, and their focus, alone.
void WorkTab::updateNow()
{
    // Sorted before the comparison, so that tasks arriving in another order do not count as a
    // change by that alone.
    const QList<TaskRecord> tasks = sortedTasks(m_state.tasks());
    // Set before the early return below: on the first call without tasks, the empty list equals
    // the empty m_shown and nothing after that line runs.
    m_placeholder->setVisible(tasks.isEmpty());
    if (sameTasks(tasks, m_shown) && m_cards->count() == tasks.size())
        return;
    m_shown = tasks;
    // The layout item does not own its widget, so the card is deleted separately. A focused card
    // loses its focus here, which is why unchanged tasks must not get this far.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The handler captures the task by value, so the details show what the card showed, even if
    // the state has moved on.
    for (const TaskRecord &task : tasks)
        m_cards->addWidget(new TaskCard(m_state, task, [this, task] { taskDetails(task); }));
}

// Fills the sheet once from its own copy of the task, then waits until the sheet closes. Without a
// navigator above the tab nothing is built.
Task<> WorkTab::taskDetails(TaskRecord task)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto *sheet = new Sheet(task.title());
    sheet->setObjectName("task-details");
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGap);
    column->addWidget(line(statusLabel(task.rawStatus().toVariant()), theme::TextStyle::BodyStrong, theme::kPrimary));
    // A summary or step that is empty would only leave a blank line.
    if (!task.summary().isEmpty())
        column->addWidget(line(task.summary()));
    if (const QString step = task.step().value_or(QString()); !step.isEmpty())
        column->addWidget(line(step, theme::TextStyle::Body, theme::kSecondaryText));
    if (task.reportedProgress()) {
        // Up to 15 significant digits without trailing zeros: 45 gives "45%" and 45.5 gives
        // "45.5%". The default of six digits would round longer values.
        column->addWidget(line("已上报进度：" + QString::number(*task.reportedProgress(), 'g', 15) + "%",
                               theme::TextStyle::Body, theme::kSecondaryText));
    }
    column->addWidget(line("最后更新时间：" + task.updatedAtText(), theme::TextStyle::Caption, theme::kSecondaryText));
    for (const QString &fileId : task.resultFileIds()) {
        auto *row = new Tile("结果文件", fileId);
        row->setObjectName("task-result-file");
        row->setLeading(new IconView(Icon("paperclip")));
        // finish() ends the sheet with the file's id as its result, which the co_await below
        // receives. The sheet is the connection's context, so the handler goes with it.
        connect(row, &Tile::clicked, sheet, [sheet, fileId] { sheet->finish(fileId); });
        column->addWidget(row);
    }
    sheet->setContent(content);
    const QVariant chosen = co_await navigator->open(sheet);
    // An invalid value means that no file was chosen. The download starts after the sheet has
    // returned its result, so an error is shown on the tab.
    if (chosen.isValid())
        co_await openResultFile(chosen.toString());
}

Task<> WorkTab::openResultFile(QString fileId)
{
    try {
        // Taken before the first wait, so it stands for the session in which the file was chosen
        // and not for one that begins during the download.
        const auto session = m_state.guard(SessionGuard::ApiCheck | SessionGuard::GenerationCheck);
        session.requireApi();
        // The id alone is not enough to download: the record is fetched first and the download
        // works from it.
        const FileRecord file(co_await session.api().get(ApiPath("files") / fileId));
        const QString path = co_await m_state.attachments().download(file);
        // A file of a session that has gone is not opened in the next one.
        if (!session.current())
            co_return;
        co_await m_state.platform().opener->openFile(path);
    } catch (const std::exception &error) {
        // The one place for failures of all steps above, from the missing API to the opening of
        // the file. A session that ended before the file was opened returns earlier, without a
        // message.
        showError(*this, error);
    }
}

} // namespace dravik
