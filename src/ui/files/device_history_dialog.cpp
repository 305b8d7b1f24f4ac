/*
 * Drives two asynchronous jobs, finding devices and importing messages from one of them, and shows
 * both in one column of widgets. The jobs write their progress into members, and showState and
 * showPeers derive the texts and visibility from those members, so a change of state must be
 * followed by one of the two. refreshPeers runs on opening and on the refresh button, sync on a
 * tap on a device row. showDeviceHistory opens the dialog through the screen's Navigator.
 */
#include "ui/files/device_history_dialog.h"

#include "base/errors.h"
#include "core/history/device_history.h"
#include "ui/files/entry_icon.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/progress.h"
#include "ui/kit/theme.h"
#include "ui/kit/tile_list.h"

#include <QStandardItemModel>
#include <QVBoxLayout>

namespace dravik {
namespace {

constexpr int kMostRowsShown = 4;

// Waits for the dialog's end and drops its result, which turns the navigator's Task<QVariant> into
// the Task<> that showDeviceHistory returns.
Task<> untilClosed(Task<QVariant> shown)
{
    co_await shown;
}

// A task that ends at once, for when there is no navigator to open the dialog with.
Task<> nothing()
{
    co_return;
}

} // namespace

DeviceHistoryDialog::DeviceHistoryDialog(std::shared_ptr<DeviceHistory> history, QString conversationId,
                                         QWidget *parent)
    : Dialog("从其他设备同步", parent)
    , m_history(std::move(history))
    , m_conversationId(std::move(conversationId))
{
    setObjectName("deviceHistoryDialog");
    setText("在手机或其他电脑上打开维岚，登录同一账号并进入当前组织。同步会补充此会话的历史消息。");

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGap);

    m_progress = new ProgressBar;
    // The bar never shows a share, because the import reports a running count and its total comes
    // with the end.
    m_progress->setIndeterminate(true);
    column->addWidget(m_progress);
    m_count = new Label({}, theme::TextStyle::Caption);
    m_count->setObjectName("historyCount");
    m_count->setColor(theme::kSecondaryText);
    column->addWidget(m_count);

    m_spinner = new Spinner;
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_peersNote = new Label;
    m_peersNote->setObjectName("historyPeersNote");
    m_peersNote->setColor(theme::kSecondaryText);
    m_peersNote->setWrapping(true);
    column->addWidget(m_peersNote);

    m_model = new QStandardItemModel(this);
    m_list = new TileList;
    m_list->setObjectName("historyDevices");
    m_list->setDense(true);
    m_list->setModel(m_model);
    m_list->setLeadingPainter([](QPainter &painter, const QRect &rect, const QModelIndex &) {
        paintEntryIcon(painter, rect, Icon("devices"));
    });
    const auto syncRow = [this](const QModelIndex &index) {
        // Rows are built from m_peers in order, so the row number is the device's index. While a
        // pull runs a tap does nothing; sync does not test this itself.
        if (!m_syncing && index.row() < m_peers.size())
            sync(m_peers.at(index.row()));
    };
    connect(m_list, &TileList::chosen, this, syncRow);
    // The row's sync icon does what the row does.
    connect(m_list, &TileList::actionRequested, this, syncRow);
    column->addWidget(m_list);

    m_resultLabel = new Label;
    m_resultLabel->setObjectName("historyResult");
    m_resultLabel->setWrapping(true);
    column->addWidget(m_resultLabel);
    setContent(content);

    auto *refresh = addButton("刷新设备", Button::Kind::Secondary);
    connect(refresh, &Button::clicked, this, [this] { refreshPeers(); });
    addButton("关闭", Button::Kind::Primary, true);

    showState();
    refreshPeers();
}

Task<> DeviceHistoryDialog::refreshPeers()
{
    // Each call takes a new number, so with two refreshes under way the older one finds a higher
    // m_peersRevision and leaves without touching the list.
    const auto revision = ++m_peersRevision;
    m_peersState = PeersState::Loading;
    showPeers();
    try {
        auto peers = co_await m_history->peers();
        if (revision != m_peersRevision)
            co_return;
        m_peers = std::move(peers);
        m_peersState = PeersState::Loaded;
    } catch (...) {
        // An outdated failure must not replace the state of the newer request either.
        if (revision != m_peersRevision)
            co_return;
        m_peersState = PeersState::Failed;
    }
    showPeers();
}

Task<> DeviceHistoryDialog::sync(HistoryDeviceRecord device)
{
    // Set before the first co_await, so a second tap can't start another pull while this one
    // waits.
    m_syncing = true;
    m_result.clear();
    // Back to zero, or the counter would begin with the last pull's number.
    m_checked = 0;
    setBusy(true);
    showState();
    try {
        const auto deviceId = device.deviceId();
        // Thrown inside the try, so a record without an id ends as a result text like any other
        // failure, and the busy state is still lifted.
        if (!deviceId)
            throw FormatError("设备记录缺少设备编号");
        // The callback may be called after the dialog is gone; the QPointer is null by then and
        // the report is ignored.
        const QPointer<DeviceHistoryDialog> self(this);
        const qint64 total = co_await m_history->importConversation(*deviceId, m_conversationId, [self](qint64 count) {
            if (!self)
                return;
            self->m_checked = count;
            self->showState();
        });
        m_result = "同步完成，已核对 " + QString::number(total) + " 条消息";
    } catch (...) {
        m_result = "同步中断，已保存的消息会保留。" + errorText(std::current_exception());
    }
    // Reached after success and failure alike, since the catch above takes every exception. The
    // flag falls before showState, which brings the device list back.
    m_syncing = false;
    setBusy(false);
    showState();
}

void DeviceHistoryDialog::showState()
{
    m_progress->setVisible(m_syncing);
    m_count->setVisible(m_syncing);
    m_count->setText("已核对 " + QString::number(m_checked) + " 条消息…");
    m_resultLabel->setText(m_result);
    m_resultLabel->setVisible(!m_result.isEmpty());
    showPeers();
}

void DeviceHistoryDialog::showPeers()
{
    const bool loaded = m_peersState == PeersState::Loaded;
    m_spinner->setVisible(!m_syncing && m_peersState == PeersState::Loading);
    QString note;
    if (m_peersState == PeersState::Failed)
        note = "暂时无法查找设备，请稍后重试";
    else if (loaded && m_peers.isEmpty())
        note = "还没有其他在线设备";
    m_peersNote->setText(note);
    m_peersNote->setVisible(!m_syncing && !note.isEmpty());

    // The rows are rebuilt from nothing on every call, also for each progress report, since
    // showState ends here.
    m_model->clear();
    for (const auto &peer : m_peers) {
        auto *item = new QStandardItem(peer.name().value_or("其他设备"));
        item->setEditable(false);
        item->setData("sync", TileRole::TrailingAction);
        item->setData("同步", Qt::ToolTipRole);
        m_model->appendRow(item);
    }
    if (!m_peers.isEmpty()) {
        // The list is as high as its rows up to the limit and scrolls beyond it. With six devices,
        // rows of 56 pixels and a frame of 1, that is 4 * 56 + 2 * 1 = 226. The height is measured
        // on row 0, hence the check for an empty list.
        const auto rows = std::min<qsizetype>(m_peers.size(), kMostRowsShown);
        m_list->setFixedHeight(int(rows) * m_list->sizeHintForRow(0) + 2 * m_list->frameWidth());
    }
    // m_peers keeps the earlier devices during a reload and after a failure; they are hidden until
    // a load succeeds.
    m_list->setVisible(!m_syncing && loaded && !m_peers.isEmpty());
}

Task<> showDeviceHistory(QWidget &context, std::shared_ptr<DeviceHistory> history, QString conversationId)
{
    auto *navigator = Navigator::of(&context);
    if (!navigator)
        return nothing();
    return untilClosed(navigator->open(new DeviceHistoryDialog(std::move(history), std::move(conversationId))));
}

} // namespace dravik
