/*
 * Exchanges message history and archived files with other devices over one WebSocket, both asking
 * and answering. connectOnce() opens a socket and adopt() makes it the current one; when that one
 * ends, the waiting requests fail and a reconnect is scheduled. receive() serves the other
 * device's requests and hands answers to request() by their request_id. importConversation() pulls
 * page after page, saving the messages first and then fetching their files in chunks. Whatever
 * resumes after a wait must ask again whether the history was stopped or the socket replaced.
 */
#include "core/history/device_history.h"

#include "base/background.h"
#include "base/files.h"
#include "base/text.h"
#include "core/api/api.h"
#include "core/history/history_files.h"
#include "core/history/history_sync_error.h"
#include "core/store/local_store.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace dravik {

namespace {

// The most messages a device hands out in one page.
constexpr qint64 kHistoryPage = 50;
constexpr int kNotFound = 404;
constexpr int kGone = 410;

// A partial file stays under this ending between attempts, which is how resumePosition() finds it.
const QString kPartialSuffix = ".part";
const QStringList kImportKinds = {"image", "video", "file", "voice"};
const QStringList kPreviewedKinds = {"image", "video"};

QJsonValue field(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1StringView(key));
}

QString frameType(const QJsonObject &frame)
{
    return field(frame, "type").toString();
}

// A file the other device can't give is passed over; any other failure ends the import.
bool isMissingFile(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HistorySyncError &error) {
        return error.code() == HistorySyncError::kFileNotCached || error.code() == HistorySyncError::kFileUnavailable;
    } catch (const ApiException &error) {
        return error.status() == kNotFound || error.status() == kGone;
    } catch (const std::exception &) {
        return false;
    }
}

struct Chunk {
    QString base64;
    // The length of the whole file, not of this piece.
    qint64 size = 0;
};

// At most one chunk of the archived file from the offset, which must lie within it.
Chunk readChunk(const QString &path, qint64 offset)
{
    QFile file(path);
    openFile(file, QIODevice::ReadOnly);
    const qint64 size = file.size();
    // An offset equal to the size is valid and yields an empty chunk, which is how an empty file
    // or an already complete transfer is answered.
    if (offset < 0 || offset > size)
        throw ArgumentError("文件位置无效");
    if (!file.seek(offset))
        throw fileError(file);
    const QByteArray bytes = file.read(DeviceHistory::kChunkBytes);
    // Fewer bytes than a chunk are right only at the end of the file. With 10 bytes left, and a
    // chunk larger than that, exactly 10 must be read.
    if (bytes.size() != std::min(DeviceHistory::kChunkBytes, size - offset))
        throw fileError(file);
    return {QString::fromLatin1(bytes.toBase64()), size};
}

// Appends a received chunk to the partial file and yields the new length.
qint64 appendChunk(const QString &partial, const QString &base64, qint64 position, qint64 size)
{
    // An empty string is a valid empty chunk here; a string that doesn't decode leaves no value
    // and is refused below.
    const auto bytes = base64.isEmpty() ? std::optional(QByteArray()) : decodeBase64(base64);
    // The chunk may not run past the end, and an empty one is accepted only when nothing is left,
    // as otherwise the import would ask for the same offset again and again. At position 90 of
    // 100, 1 to 10 bytes pass.
    if (!bytes || position + bytes->size() > size || (bytes->isEmpty() && position < size))
        throw FormatError("文件分块长度无效");
    QFile file(partial);
    openFile(file, QIODevice::WriteOnly | QIODevice::Append);
    // The file object buffers what is written, so a full disk may show only at the flush. The
    // position moves on only after it.
    if (file.write(*bytes) != bytes->size() || !file.flush())
        throw fileError(file);
    return position + bytes->size();
}

// Where a transfer broken off earlier stopped; a partial file longer than the whole is discarded.
qint64 resumePosition(const QString &folder, const QString &partial, qint64 size)
{
    makeFolder(folder);
    const QFileInfo info(partial);
    if (!info.exists())
        return 0;
    if (info.size() > size) {
        if (!QFile::remove(partial))
            throw FileError("无法删除文件：" + partial);
        return 0;
    }
    return info.size();
}

} // namespace

DeviceHistory::DeviceHistory(std::shared_ptr<Api> api, std::shared_ptr<LocalStore> store,
                             std::shared_ptr<HistoryFiles> files, WebSocketFactory webSockets,
                             ConversationImported onConversationImported, QObject *parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_store(std::move(store))
    , m_files(std::move(files))
    , m_webSockets(std::move(webSockets))
    , m_onConversationImported(std::move(onConversationImported))
{
}

DeviceHistory::~DeviceHistory() = default;

Task<> DeviceHistory::start()
{
    return connectOnce();
}

void DeviceHistory::stop()
{
    // The flag goes up before anything is failed, so that code woken by those failures finds the
    // history stopped and doesn't reconnect. Nothing here takes it down again.
    m_stopped = true;
    m_ping.stop();
    m_reconnect.stop();
    // The member is emptied before the failure goes out, because connectOnce() resets it as well
    // once it wakes up.
    if (m_opening)
        std::exchange(m_opening, std::nullopt)->fail(Cancelled());
    failPending(kConnectionLostText);
    if (m_socket) {
        m_socket->close();
        m_socket.release()->deleteLater();
    }
}

Task<QList<HistoryDeviceRecord>> DeviceHistory::peers()
{
    return m_api->list<HistoryDeviceRecord>(ApiPath("history/devices"));
}

// The socket's handlers are in place from the start, so an end that comes before it is adopted is not lost.
Task<> DeviceHistory::connectOnce()
{
    if (m_stopped)
        co_return;
    try {
        auto socket = m_webSockets();
        // For the handlers the pointer is an identity to compare with m_socket, so a late signal
        // from a replaced socket can be told apart.
        const WebSocket *raw = socket.get();
        const Completer<> opened;
        // Shared, because the handlers stay connected after this coroutine has finished and its
        // locals are gone.
        const auto ended = std::make_shared<bool>(false);
        auto onEnd = [this, raw, opened, ended](const QString &error) {
            *ended = true;
            opened.fail(TransportError(error));
            onSocketEnded(raw);
        };
        connect(raw, &WebSocket::opened, this, [opened] { opened.complete(); });
        connect(raw, &WebSocket::failed, this, onEnd);
        connect(raw, &WebSocket::closed, this, [onEnd] { onEnd(kConnectionLostText); });
        connect(raw, &WebSocket::textReceived, this, [this, raw](const QString &text) { onFrame(raw, text); });
        WebSocketRequest request{.url = m_api->socketUri(ApiPath("history/ws")), .headers = {}, .tls = m_api->tls()};
        if (m_api->token())
            request.headers.append({"Authorization", "Bearer " + m_api->token()->toUtf8()});
        // Lets stop() break off the opening at once rather than after the time-out.
        m_opening = opened;
        socket->open(request);
        co_await withTimeout(opened.task(), kOpenTimeout, TimeoutError("连接设备同步通道超时"));
        m_opening.reset();
        // stop() closes only an adopted socket, and this one is still local.
        if (m_stopped) {
            socket->close();
            co_return;
        }
        // onSocketEnded() ignores the end of a socket that is not yet adopted, so an end between
        // the opening and this point has to be turned into a failure here to bring about the
        // reconnect.
        if (*ended)
            throw TransportError(kConnectionLostText);
        adopt(std::move(socket));
    } catch (const std::exception &) {
        m_opening.reset();
        scheduleReconnect();
    }
}

void DeviceHistory::adopt(std::unique_ptr<WebSocket> socket)
{
    m_socket = std::move(socket);
    const WebSocket *raw = m_socket.get();
    // The comparison keeps a ping meant for this socket from going out on a later one.
    m_ping.startRepeating(kPingInterval, [this, raw] {
        if (!m_stopped && m_socket.get() == raw)
            send(OrderedJson{{"type", "ping"}}.bytes());
    });
}

void DeviceHistory::onSocketEnded(const WebSocket *socket)
{
    // Also makes a further end signal harmless once the socket has been released.
    if (!socket || m_socket.get() != socket)
        return;
    // The socket may be the one whose signal brought us here, so it goes from the event loop.
    m_socket->close();
    m_socket.release()->deleteLater();
    m_ping.stop();
    // Callers in request() learn of the loss now instead of sitting out the answer time-out.
    failPending(kConnectionLostText);
    scheduleReconnect();
}

void DeviceHistory::scheduleReconnect()
{
    // A timer that is already running is left alone, so several failures in a row lead to one
    // attempt and don't push it back.
    if (m_stopped || m_reconnect.isActive())
        return;
    m_reconnect.start(kReconnectDelay, [this] { connectOnce(); });
}

void DeviceHistory::failPending(const QString &text)
{
    // The map is emptied first, since a request that wakes up removes its own id and its caller
    // may add a new one while the loop runs.
    const auto pending = std::exchange(m_pending, {});
    for (const auto &answer : pending)
        answer.fail(StateError(text));
}

void DeviceHistory::send(const QByteArray &frame)
{
    if (m_socket)
        m_socket->sendText(QString::fromUtf8(frame));
}

void DeviceHistory::onFrame(const WebSocket *socket, const QString &text)
{
    if (m_stopped || m_socket.get() != socket)
        return;
    const auto frame = json::tryParseObject(text.toUtf8());
    if (!frame) {
        // Text that isn't a JSON object counts as a broken connection: the socket is dropped and a
        // new one opened after the delay.
        onSocketEnded(socket);
        return;
    }
    receive(*frame);
}

void DeviceHistory::receive(const QJsonObject &frame)
{
    const QString type = frameType(frame);
    if (type == "file_request") {
        // The answer isn't awaited, so a slow file read doesn't hold up the frames that follow.
        // settled() turns a failure into a value, which is dropped here.
        settled(answerFile(frame));
        return;
    }
    if (type == "request") {
        settled(answerHistory(frame));
        return;
    }
    if (type == "ping") {
        send(OrderedJson{{"type", "pong"}}.bytes());
        return;
    }
    // Any other frame leaves the request waiting for its answer or its time-out.
    const bool answers = type == "error" || type == "page" || type == "file_chunk";
    const QString requestId = field(frame, "request_id").toString();
    // An answer that comes after its request timed out finds no entry and is ignored.
    if (!answers || !m_pending.contains(requestId))
        return;
    // The entry is taken out before it is completed, so a second answer with the same id has no
    // effect.
    const auto answer = m_pending.take(requestId);
    if (type == "error")
        answer.fail(HistorySyncError(json::text(field(frame, "code")).value_or(HistorySyncError::kPeerUnavailable)));
    else
        answer.complete(frame);
}

Task<QJsonObject> DeviceHistory::request(QJsonObject frame)
{
    if (m_stopped || !m_socket)
        throw StateError(kNotReadyText);
    const qint64 microseconds = now().toMSecsSinceEpoch() * 1000;
    // The clock part has only millisecond precision, and the counter keeps ids within one
    // millisecond apart: 1700000000000 ms and counter 4 give "1700000000000000-4".
    const QString id = QString::number(microseconds) + "-" + QString::number(m_requestCounter++);
    const Completer<QJsonObject> answer;
    // Entered before the frame is sent, so that even an immediate answer finds its request.
    m_pending.insert(id, answer);
    send(OrderedJson(frame).set("request_id", id).bytes());
    // Removes the entry on every way out, which matters for a time-out, where no answer has taken
    // it.
    const auto forget = finally(this, [this, id] { m_pending.remove(id); });
    co_return co_await withTimeout(answer.task(), kAnswerTimeout);
}

Task<> DeviceHistory::answerHistory(QJsonObject frame)
{
    if (m_stopped || !m_socket)
        co_return;
    // The answer belongs to the connection that asked. If the socket changes while the store is
    // read, the page is dropped.
    const WebSocket *socket = m_socket.get();
    const auto conversationId = json::text(field(frame, "conversation_id"));
    if (!conversationId)
        co_return;
    // Without a sequence number the history is given from its start.
    const qint64 after = json::truncated(field(frame, "after_seq")).value_or(0);
    const auto messages = co_await m_store->exportHistory(*conversationId, after);
    if (m_stopped || m_socket.get() != socket)
        co_return;
    QList<JsonText> items;
    qint64 bytes = 0;
    for (const auto &message : messages) {
        // Written once and sent verbatim, so the bytes counted are the bytes that go out.
        QByteArray text = json::write(message.json());
        bytes += text.size();
        // The first message goes out however large it is, because an empty page would end the
        // other side's import. With a limit of 100, messages of 60 and 50 bytes make a page of
        // one, and the second waits for the next request.
        if (!items.isEmpty() && bytes > kPageBytes)
            break;
        items.append(JsonText::verbatim(std::move(text)));
    }
    // Exactly 50 messages may or may not have more behind them. If there are none, the next page
    // is empty and pull() ends there.
    const bool more = items.size() < messages.size() || messages.size() == kHistoryPage;
    const OrderedJson page{{"type", "page"},
                           {"request_id", field(frame, "request_id")},
                           {"device_id", field(frame, "device_id")},
                           {"conversation_id", *conversationId},
                           {"items", items},
                           {"has_more", more}};
    send(page.bytes());
}

Task<> DeviceHistory::answerFile(QJsonObject frame)
{
    if (m_stopped || !m_socket)
        co_return;
    const WebSocket *socket = m_socket.get();
    // A request without these fields gets no answer at all, not even a refusal.
    if (!field(frame, "file_id").isString() || !field(frame, "version").isDouble() ||
        !field(frame, "variant").isString())
        co_return;
    const auto failure = co_await settled(sendChunk(frame, socket));
    // Every failure is reported under the one code that isMissingFile() passes over, so a file
    // that can't be read here doesn't end the other device's whole import.
    if (failure && !m_stopped && m_socket.get() == socket) {
        // Starting from the request's own frame returns its request_id, device_id and file fields,
        // by which the asking side matches the answer.
        OrderedJson refusal(frame);
        refusal.set("type", "error").set("code", HistorySyncError::kFileNotCached);
        send(refusal.bytes());
    }
}

// Only archived files are served.
Task<> DeviceHistory::sendChunk(QJsonObject frame, const WebSocket *socket)
{
    const qint64 version = json::truncated(field(frame, "version")).value_or(0);
    const auto path = m_files->cached(field(frame, "file_id").toString(), version, field(frame, "variant").toString());
    if (!path)
        throw StateError("文件未存档");
    const qint64 offset = json::truncated(field(frame, "offset")).value_or(0);
    // The read runs off this thread with copies of the path and offset. The socket has to be
    // compared again afterwards.
    const Chunk chunk = co_await runInBackground([path = *path, offset] { return readChunk(path, offset); });
    if (m_stopped || m_socket.get() != socket)
        co_return;
    OrderedJson answer(frame);
    answer.set("type", "file_chunk").set("bytes", chunk.base64).set("size", chunk.size);
    send(answer.bytes());
}

Task<qint64> DeviceHistory::importConversation(QString deviceId, QString conversationId, ImportProgress onProgress)
{
    if (m_stopped)
        throw StateError(kStoppedText);
    try {
        // Awaited here rather than passed on, so that a failure inside pull() reaches the handler
        // below.
        co_return co_await pull(deviceId, conversationId, onProgress);
    } catch (const std::exception &) {
        // Whatever a stop broke off, the import ends as stopped.
        if (m_stopped)
            throw StateError(kSwitchedText);
        throw;
    }
}

Task<qint64> DeviceHistory::pull(QString deviceId, QString conversationId, ImportProgress onProgress)
{
    qint64 total = 0;
    // The highest sequence number taken so far: the next page is asked for from here, and each
    // message must lie above it.
    qint64 after = 0;
    while (true) {
        if (m_stopped)
            throw StateError(kStoppedText);
        const auto page = co_await request(OrderedJson{
            {"type", "request"},
            {"device_id", deviceId},
            {"conversation_id", conversationId},
            {"after_seq", after}}.toObject());
        if (m_stopped)
            throw StateError(kSwitchedText);
        // The page must name the conversation and device that were asked for, or another one's
        // messages could be saved under this import.
        if (field(page, "conversation_id") != QJsonValue(conversationId) ||
            field(page, "device_id") != QJsonValue(deviceId))
            throw FormatError("设备同步来源不匹配");
        // The same messages twice: the plain objects for finding their files, the records for the
        // store.
        QList<QJsonObject> items;
        QList<MessageRecord> messages;
        for (const QJsonValue &item : field(page, "items").toArray()) {
            const QJsonObject message = item.toObject();
            const QJsonValue seq = field(message, "seq");
            // Numbers must rise strictly, across pages too, so a device that repeats a page causes
            // a failure and not an endless loop. After 7, the numbers 8 and 12 pass, while 8 and 8
            // fail. An unreadable number falls back to the last one and so fails as well.
            if (!item.isObject() || field(message, "conversation_id") != QJsonValue(conversationId) ||
                !seq.isDouble() || json::truncated(seq).value_or(after) <= after)
                throw FormatError("设备历史顺序无效");
            // The test above has ruled out a number without a value.
            after = *json::truncated(seq);
            items.append(message);
            messages.append(MessageRecord(message));
        }
        // Reached only when the whole page has passed, so a page with one bad message saves
        // nothing. Pages saved earlier stay.
        co_await m_store->saveMessages(messages);
        co_await importFiles(deviceId, conversationId, items);
        if (m_stopped)
            throw StateError(kSwitchedText);
        // Told after each page, so a long import becomes visible bit by bit.
        if (m_onConversationImported)
            m_onConversationImported(conversationId);
        total += items.size();
        if (onProgress)
            onProgress(total);
        // An empty page ends the import even if it claims more, since the next request would be
        // the same as this one.
        if (field(page, "has_more") != QJsonValue(true) || items.isEmpty())
            co_return total;
    }
}

Task<> DeviceHistory::importFiles(QString deviceId, QString conversationId, QList<QJsonObject> items)
{
    // Covers one page only. A file that comes up again on a later page is caught by the archive
    // lookup in importFile().
    QSet<QString> seen;
    for (const auto &item : items) {
        for (const auto &file : mediaFiles(item, kImportKinds)) {
            if (seen.contains(file.identity()))
                continue;
            seen.insert(file.identity());
            QStringList variants{kOriginalVariant};
            // The preview is fetched ahead of the original, which is usually the larger transfer.
            if (kPreviewedKinds.contains(file.kind))
                variants.prepend(kPreviewVariant);
            for (const auto &variant : variants) {
                // A missing preview doesn't keep the original from being tried.
                const auto failure = co_await settled(importFile(deviceId, conversationId, file, variant));
                if (failure && !isMissingFile(failure))
                    std::rethrow_exception(failure);
            }
        }
    }
}

Task<> DeviceHistory::importFile(QString deviceId, QString conversationId, MediaFile file, QString variant)
{
    if (m_files->cached(file.fileId, file.version, variant))
        co_return;
    const auto metadata = co_await m_files->metadata(file.fileId, file.version, variant);
    const qint64 size = metadata.size();
    // Refused before anything is asked of the other device or written to disk.
    if (size < 0 || size > kLargestFile)
        throw FormatError("同步文件大小无效");
    const QString partial = m_files->fileFor(file.fileId, file.version, variant) + kPartialSuffix;
    // Bytes kept from an earlier attempt are not asked for again: 300 bytes of a partial file make
    // 300 the first offset.
    qint64 position = co_await runInBackground(
        [folder = m_files->folder(), partial, size] { return resumePosition(folder, partial, size); });
    // Runs at least once, even when the partial file is already complete. An empty file needs this
    // too, as appendChunk() is what creates the partial file to install.
    do {
        const auto chunk = co_await request(OrderedJson{
            {"type", "file_request"},
            {"device_id", deviceId},
            {"conversation_id", conversationId},
            {"file_id", file.fileId},
            {"version", file.version},
            {"variant", variant},
            {"offset", position}}.toObject());
        m_files->check();
        // Each field must repeat what was asked. The offset must match because chunks are simply
        // appended, and the size because a device with another copy of the file would otherwise
        // mix its bytes into this one.
        if (field(chunk, "device_id") != QJsonValue(deviceId) ||
            field(chunk, "conversation_id") != QJsonValue(conversationId) ||
            field(chunk, "file_id") != QJsonValue(file.fileId) ||
            json::truncated(field(chunk, "version")) != file.version ||
            field(chunk, "variant") != QJsonValue(variant) ||
            json::truncated(field(chunk, "offset")).value_or(0) != position ||
            json::truncated(field(chunk, "size")).value_or(0) != size)
            throw FormatError("文件分块来源不匹配");
        const QString base64 = field(chunk, "bytes").toString();
        // The new position comes only from bytes that were written, so the next request starts
        // where the partial file ends.
        position = co_await runInBackground(
            [partial, base64, position, size] { return appendChunk(partial, base64, position, size); });
    } while (position < size);
    const auto failure = co_await settled(m_files->install(metadata, partial));
    if (!failure)
        co_return;
    try {
        std::rethrow_exception(failure);
    } catch (const FormatError &) {
        // The content itself was refused, and resuming from these bytes would fail the same way,
        // so the next attempt starts from nothing. After any other failure the partial file is
        // kept for resuming.
        QFile::remove(partial);
        throw;
    }
}

} // namespace dravik
