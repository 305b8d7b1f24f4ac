// The real-time media core, loaded from beside the application at the first call and spoken to through its C
// interface. The core answers some requests at once and others later, as events; all its events arrive on its own
// threads and are handed to the UI thread here, so that everything above runs there.
#pragma once

#include "base/task.h"

#include <livekit/ffi.pb.h>

#include <QHash>
#include <QImage>
#include <QObject>

#include <memory>

namespace dravik {

namespace lk = livekit::proto;

// One handle that the core gave out. Dropping the last copy frees what it stands for; 0 stands for nothing.
class CoreHandle {
public:
    CoreHandle() = default;
    explicit CoreHandle(quint64 id);

    quint64 id() const { return m_owner ? m_owner->id : 0; }
    explicit operator bool() const { return id() != 0; }

    // How many handles are held now, over all sessions: what a finished call must bring back to where it was.
    static int held();

private:
    struct Owner {
        explicit Owner(quint64 id)
            : id(id)
        {
        }
        Q_DISABLE_COPY_MOVE(Owner)
        ~Owner();

        quint64 id;
    };
    std::shared_ptr<Owner> m_owner;
};

class LiveKitCore : public QObject {
    Q_OBJECT

public:
    // The library's file name in the folder beside the application library.
    static constexpr auto kLibrary = "livekit_core.so";

    // The core in `folder`, loaded at the first call. The library has one event callback for the whole process, so
    // it is loaded once and stays for the rest of the process. Throws a StateError when it is missing or refused.
    static LiveKitCore &open(const QString &folder);

    // A request that the core answers at once. Throws a StateError when the core refuses it.
    lk::FfiResponse request(const lk::FfiRequest &request);

    // A request that the core answers later with the event of the same asynchronous id; the id is set here.
    Task<lk::FfiEvent> requestLater(lk::FfiRequest request);

    static void drop(quint64 handle);

signals:
    void roomEvent(quint64 room, const livekit::proto::RoomEvent &event);
    // A picture of a video stream, copied out of the core's buffer.
    void videoFrame(quint64 stream, const QImage &frame);

private:
    LiveKitCore() = default;

    static void receive(const uint8_t *data, size_t size);
    void deliver(const lk::FfiEvent &event);

    quint64 m_lastAsyncId = 0;
    QHash<quint64, Completer<lk::FfiEvent>> m_waiting;
};

} // namespace dravik
