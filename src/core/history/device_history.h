// The link between the devices of one user. Each enrolled device keeps one WebSocket to the service's history
// relay; through it the device answers the other devices' requests from its own store and archive, and, when the
// user asks, pulls one conversation page by page from a chosen device, with the media of each page. The relay only
// forwards frames; devices never talk to each other directly. One exists per session that has a media archive.
#pragma once

#include "base/async.h"
#include "base/units.h"
#include "core/history/history_device_record.h"
#include "core/history/media_files.h"
#include "platform/web_socket.h"

#include <QHash>

#include <functional>
#include <memory>

namespace dravik {

class Api;
class HistoryFiles;
class LocalStore;

class DeviceHistory : public QObject {
public:
    using ConversationImported = std::function<void(const QString &conversationId)>;
    using ImportProgress = std::function<void(qint64 total)>;

    static constexpr Duration kOpenTimeout = 10s;
    static constexpr Duration kPingInterval = 20s;
    static constexpr Duration kReconnectDelay = 5s;
    static constexpr Duration kAnswerTimeout = 30s;
    static constexpr qint64 kPageBytes = 1_MiB;
    static constexpr qint64 kChunkBytes = 512_KiB;
    static constexpr qint64 kLargestFile = 100_MiB;

    static inline const QString kNotReadyText = "设备同步连接未就绪，请稍后重试";
    static inline const QString kConnectionLostText = "设备连接已中断，可重新同步";
    static inline const QString kStoppedText = "设备同步已停止";
    static inline const QString kSwitchedText = "组织已切换，同步已停止";

    // Nothing happens on the network until start().
    DeviceHistory(std::shared_ptr<Api> api, std::shared_ptr<LocalStore> store, std::shared_ptr<HistoryFiles> files,
                  WebSocketFactory webSockets, ConversationImported onConversationImported, QObject *parent = nullptr);
    ~DeviceHistory() override;

    // One connect attempt, ending with it; a failed one schedules the next.
    Task<> start();
    // For good: timers and socket end, and waiting requests fail.
    void stop();
    bool isConnected() const { return m_socket != nullptr; }

    // The user's other online devices.
    Task<QList<HistoryDeviceRecord>> peers();
    // Pulls the conversation from the device into the store, with its media; yields the number of messages
    // received. `onProgress` hears the running total after each page.
    Task<qint64> importConversation(QString deviceId, QString conversationId, ImportProgress onProgress = {});

private:
    Task<> connectOnce();
    void adopt(std::unique_ptr<WebSocket> socket);
    void onSocketEnded(const WebSocket *socket);
    void onFrame(const WebSocket *socket, const QString &text);
    void receive(const QJsonObject &frame);
    void scheduleReconnect();
    void failPending(const QString &text);
    void send(const QByteArray &frame);

    Task<QJsonObject> request(QJsonObject frame);
    Task<> answerHistory(QJsonObject frame);
    Task<> answerFile(QJsonObject frame);
    Task<> sendChunk(QJsonObject frame, const WebSocket *socket);

    Task<qint64> pull(QString deviceId, QString conversationId, ImportProgress onProgress);
    Task<> importFiles(QString deviceId, QString conversationId, QList<QJsonObject> items);
    Task<> importFile(QString deviceId, QString conversationId, MediaFile file, QString variant);

    std::shared_ptr<Api> m_api;
    std::shared_ptr<LocalStore> m_store;
    std::shared_ptr<HistoryFiles> m_files;
    WebSocketFactory m_webSockets;
    ConversationImported m_onConversationImported;

    std::unique_ptr<WebSocket> m_socket;
    // The socket being opened fails with Cancelled when the link stops meanwhile.
    std::optional<Completer<>> m_opening;
    Timer m_ping;
    Timer m_reconnect;
    bool m_stopped = false;
    qint64 m_requestCounter = 0;
    QHash<QString, Completer<QJsonObject>> m_pending;
};

} // namespace dravik
