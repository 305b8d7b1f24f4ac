/*
 * Binds three functions of the loaded library, sends protobuf requests through them and turns
 * callback events into Qt signals and finished tasks. The shared `library` table and `loaded`
 * pointer are filled by open(), which must succeed before any request is made. requestLater()
 * builds on request() and parks a Completer under the id in the reply. receive() runs on the
 * core's threads and posts to the thread of `loaded`, where deliver() finds that Completer again
 * or emits a room event.
 */
#include "core/calls/livekit_core.h"

#include "base/errors.h"
#include "platform/media/media_core_support.h"

#include <QDir>
#include <QLibrary>
#include <QMetaObject>

#include <atomic>
#include <memory>

namespace dravik {

namespace {

using Callback = void (*)(const uint8_t *, size_t);

// The library's C interface. It is process-wide by nature: one library, one callback.
struct Interface {
    uint64_t (*request)(const uint8_t *, size_t, const uint8_t **, size_t *) = nullptr;
    bool (*drop)(uint64_t) = nullptr;
};
Interface library;
LiveKitCore *loaded = nullptr;
std::atomic<int> heldHandles = 0;

// Stays loaded to the end of the process. Where the core is missing or cannot be loaded, the call fails here.
QLibrary *openLibrary(const QString &path)
{
    static std::unique_ptr<QLibrary> opened;
    opened = std::make_unique<QLibrary>(path);
    // Unresolved symbols make load() fail here instead of surfacing at a later call.
    opened->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!opened->load())
        throw StateError("媒体组件无法加载：" + opened->errorString());
    return opened.get();
}

template <class Function>
void bind(QLibrary *library, Function &function, const char *name)
{
    // The cast takes the type the caller's pointer was declared with. Nothing checks it against
    // the library, so those declarations must match its C signatures.
    function = reinterpret_cast<Function>(library->resolve(name));
    if (!function)
        throw StateError(QString("媒体组件缺少 %1").arg(QLatin1StringView(name)));
}

std::optional<quint64> asyncIdOf(const lk::FfiResponse &response)
{
    switch (response.message_case()) {
    case lk::FfiResponse::kConnect:
        return response.connect().async_id();
    case lk::FfiResponse::kDisconnect:
        return response.disconnect().async_id();
    case lk::FfiResponse::kPublishTrack:
        return response.publish_track().async_id();
    case lk::FfiResponse::kUnpublishTrack:
        return response.unpublish_track().async_id();
    default:
        // requestLater() throws on this, though the request has already gone to the core.
        return std::nullopt;
    }
}

std::optional<quint64> asyncIdOf(const lk::FfiEvent &event)
{
    switch (event.message_case()) {
    case lk::FfiEvent::kConnect:
        return event.connect().async_id();
    case lk::FfiEvent::kDisconnect:
        return event.disconnect().async_id();
    case lk::FfiEvent::kPublishTrack:
        return event.publish_track().async_id();
    case lk::FfiEvent::kUnpublishTrack:
        return event.unpublish_track().async_id();
    default:
        return std::nullopt;
    }
}

// Copies a picture out of the core's buffer, which is freed as soon as the event has been read.
QImage copyFrame(const lk::VideoBufferInfo &info)
{
    const auto *bits = reinterpret_cast<const uchar *>(info.data_ptr());
    // Without a stride the rows are taken as packed, four bytes a pixel: a width of 640 gives 2560
    // bytes a row.
    const auto stride = info.has_stride() ? info.stride() : info.width() * 4;
    if (!bits || info.type() != lk::VideoBufferType_RGBA)
        return {};
    // A QImage built on outside memory only refers to it; copy() gives the picture its own pixels.
    return QImage(bits, int(info.width()), int(info.height()), int(stride), QImage::Format_RGBA8888).copy();
}

} // namespace

CoreHandle::CoreHandle(quint64 id)
{
    if (id != 0) {
        // Copies share this one Owner, so the id is counted and dropped once however often the
        // handle is copied. Wrapping the same id in a second CoreHandle would drop it twice.
        m_owner = std::make_shared<Owner>(id);
        ++heldHandles;
    }
}

CoreHandle::Owner::~Owner()
{
    LiveKitCore::drop(id);
    --heldHandles;
}

int CoreHandle::held()
{
    return heldHandles;
}

LiveKitCore &LiveKitCore::open(const QString &folder)
{
    if (loaded)
        return *loaded;
    loadMediaCoreSupport(folder);
    auto *core = openLibrary(QDir(folder).filePath(kLibrary));
    void (*initialize)(Callback, bool, const char *, const char *) = nullptr;
    bind(core, initialize, "livekit_ffi_initialize");
    bind(core, library.request, "livekit_ffi_request");
    bind(core, library.drop, "livekit_ffi_drop_handle");
    // Set only after every bind succeeded, so a failed open() leaves it null and the next call
    // tries again. Set before initialize(), because receive() may run from then on and posts to
    // it.
    loaded = new LiveKitCore();
    initialize(&LiveKitCore::receive, false, "cpp", "0.12.73");
    return *loaded;
}

lk::FfiResponse LiveKitCore::request(const lk::FfiRequest &request)
{
    const auto bytes = request.SerializePartialAsString();
    const uint8_t *data = nullptr;
    size_t size = 0;
    const auto handle = library.request(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), &data, &size);
    if (handle == 0)
        throw StateError("媒体组件拒绝了请求");
    lk::FfiResponse response;
    const bool parsed = response.ParsePartialFromArray(data, int(size));
    // The reply's bytes belong to this handle, so it is released after parsing, yet before the
    // check, so that a malformed reply is released too.
    library.drop(handle);
    if (!parsed)
        throw FormatError("媒体组件的回答无法读取");
    return response;
}

Task<lk::FfiEvent> LiveKitCore::requestLater(lk::FfiRequest request)
{
    const auto response = this->request(request);
    const auto id = asyncIdOf(response);
    if (!id)
        throw StateError("媒体组件没有给出请求编号");
    const Completer<lk::FfiEvent> answer;
    // No wait lies between the request and this insert. On the thread of `loaded`, a posted event
    // cannot be delivered until this coroutine suspends, so even a very early answer finds its
    // Completer.
    m_waiting.insert(*id, answer);
    co_return co_await answer.task();
}

void LiveKitCore::drop(quint64 handle)
{
    if (handle != 0 && library.drop)
        library.drop(handle);
}

void LiveKitCore::receive(const uint8_t *data, size_t size)
{
    auto event = std::make_shared<lk::FfiEvent>();
    if (!event->ParsePartialFromArray(data, int(size)))
        return;
    if (event->has_video_stream_event() && event->video_stream_event().has_frame_received()) {
        const auto &buffer = event->video_stream_event().frame_received().buffer();
        auto frame = copyFrame(buffer.info());
        // Must follow the copy above. Frames whose format gave an empty picture release their
        // buffer here as well.
        library.drop(buffer.handle().id());
        const auto stream = event->video_stream_event().stream_handle();
        QMetaObject::invokeMethod(
            loaded, [stream, frame] { emit loaded->videoFrame(stream, frame); }, Qt::QueuedConnection);
        return;
    }
    if (event->has_audio_stream_event() || event->has_logs())
        return;
    QMetaObject::invokeMethod(loaded, [event] { loaded->deliver(*event); }, Qt::QueuedConnection);
}

void LiveKitCore::deliver(const lk::FfiEvent &event)
{
    if (const auto id = asyncIdOf(event)) {
        // Taking the entry out means a Completer is completed once and the table does not grow.
        m_waiting.take(*id).complete(event);
        return;
    }
    if (event.has_room_event())
        emit roomEvent(event.room_event().room_handle(), event.room_event());
    else if (event.has_panic())
        qWarning("media core panicked: %s", event.panic().message().c_str());
}

} // namespace dravik
