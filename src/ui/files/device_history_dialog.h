// The dialog that fills in one conversation's history from another of the user's own devices: it lists the other
// online devices, and a tap on one pulls the conversation from it into the local store, counting the messages as
// they are checked. While a pull runs, the dialog can't be left.
#pragma once

#include "base/task.h"
#include "core/history/history_device_record.h"
#include "ui/kit/dialog.h"

#include <memory>
#include <optional>

class QStandardItemModel;

namespace dravik {

class DeviceHistory;
class ProgressBar;
class Spinner;
class TileList;

class DeviceHistoryDialog : public Dialog {
    Q_OBJECT

public:
    DeviceHistoryDialog(std::shared_ptr<DeviceHistory> history, QString conversationId, QWidget *parent = nullptr);

    bool isSyncing() const { return m_syncing; }
    qint64 checked() const { return m_checked; }
    QString result() const { return m_result; }

    // Asks for the devices again and shows their loading state.
    Task<> refreshPeers();
    Task<> sync(HistoryDeviceRecord device);

private:
    enum class PeersState { Loading, Failed, Loaded };

    std::shared_ptr<DeviceHistory> m_history;
    QString m_conversationId;
    PeersState m_peersState = PeersState::Loading;
    QList<HistoryDeviceRecord> m_peers;
    quint64 m_peersRevision = 0;
    bool m_syncing = false;
    qint64 m_checked = 0;
    QString m_result;

    ProgressBar *m_progress;
    Label *m_count;
    Spinner *m_spinner;
    Label *m_peersNote;
    TileList *m_list;
    QStandardItemModel *m_model;
    Label *m_resultLabel;

    void showState();
    void showPeers();
};

// Shows the dialog over the screen of `context`; ends when it has closed.
Task<> showDeviceHistory(QWidget &context, std::shared_ptr<DeviceHistory> history, QString conversationId);

} // namespace dravik
