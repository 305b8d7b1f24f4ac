// A frame from the history relay, as another device or the relay itself sends it: first unasked, then as the answer
// to this device's request for a conversation's history. Every request that stays open is then answered with an
// error, so that an import ends within moments whatever the frame held; one that doesn't is a hang.

#include "fuzz_target.h"

#include "base/errors.h"
#include "base/json.h"
#include "core/api/api.h"
#include "core/history/device_history.h"
#include "core/history/history_files.h"
#include "core/store/local_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

namespace {

using namespace dravik;

constexpr qint64 kHangMs = 10'000;
// Nothing listens there, so whatever the import asks of the service fails at once.
const QString kNoService = "https://127.0.0.1:9";

// The relay's end of the device link: it opens at once and keeps what the device sends.
class RelaySocket : public WebSocket {
public:
    explicit RelaySocket(QList<QJsonObject> *sent)
        : m_sent(sent)
    {
    }

    void open(const WebSocketRequest &) override { emit opened(); }
    void sendText(const QString &text) override { m_sent->append(json::parseObject(text.toUtf8())); }
    void ping() override {}
    void close() override {}

private:
    QList<QJsonObject> *m_sent;
};

template <class T>
void pumpUntilDone(const Task<T> &task, const std::function<void()> &eachRound = {})
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!task.done()) {
        if (elapsed.elapsed() > kHangMs)
            std::abort();
        QCoreApplication::processEvents();
        if (eachRound)
            eachRound();
        QThread::usleep(100);
    }
}

// What the device asked of the others, leaving out its answers to them.
QList<QJsonObject> openRequests(const QList<QJsonObject> &sent)
{
    QList<QJsonObject> requests;
    for (const auto &frame : sent) {
        const QJsonValue type = frame.value("type");
        if (type == QJsonValue("request") || type == QJsonValue("file_request"))
            requests.append(frame);
    }
    return requests;
}

QJsonObject answering(QJsonObject answer, const QJsonObject &request)
{
    answer.insert("request_id", request.value("request_id"));
    return answer;
}

struct Device {
    Device()
    {
        api = std::make_shared<Api>(kNoService);
        // The device lives as long as the program, but its folder goes when the program ends.
        static const QTemporaryDir folder;
        const auto opening = LocalStore::open(LocalStore::databasePath(folder.path(), "relay"));
        pumpUntilDone(opening);
        store = opening.result();
        files = std::make_shared<HistoryFiles>(api, store, [] { return true; });
        pumpUntilDone(files->initialize());
        const auto openSocket = [this] {
            auto opened = std::make_unique<RelaySocket>(&sent);
            socket = opened.get();
            return opened;
        };
        history = std::make_unique<DeviceHistory>(api, store, files, openSocket, nullptr);
        pumpUntilDone(history->start());
        if (!history->isConnected())
            std::abort();
    }

    void deliver(const QJsonObject &frame) { emit socket->textReceived(QString::fromUtf8(json::write(frame))); }

    QList<QJsonObject> sent;
    // The last one opened; the link drops it only by deleting it, which this program never lets happen.
    RelaySocket *socket = nullptr;
    std::shared_ptr<Api> api;
    std::shared_ptr<LocalStore> store;
    std::shared_ptr<HistoryFiles> files;
    std::unique_ptr<DeviceHistory> history;
};

} // namespace

DRAVIK_FUZZ_TARGET("relay_frames")
{
    const auto frame = json::tryParseObject(input.toByteArray());
    if (!frame)
        return;
    // Made once and kept for the program's life: every input goes over the same link.
    static auto *device = new Device;
    device->sent.clear();
    device->deliver(*frame);

    const auto import = device->history->importConversation("d1", "c1");
    bool frameGiven = false;
    qsizetype refused = 0;
    pumpUntilDone(import, [&] {
        const auto requests = openRequests(device->sent);
        if (!frameGiven && !requests.isEmpty()) {
            frameGiven = true;
            device->deliver(answering(*frame, requests.first()));
            return;
        }
        for (; frameGiven && refused < requests.size(); ++refused)
            device->deliver(answering(QJsonObject{{"type", "error"}}, requests[refused]));
    });
    try {
        (void)import.result();
    } catch (const Error &) {
    }
    // The store does one thing at a time, so the answers it owes the other devices are ready after this one.
    pumpUntilDone(device->store->exportHistory("c0", 0));
    QCoreApplication::processEvents();
}
