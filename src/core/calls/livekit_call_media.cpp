/*
 * Drives one call's room by sending requests to the media core and folding its events into a Room,
 * which the const getters then read. Joining, the microphone, turning the camera on and switching
 * it pass through run() and step(), one after another; turning it off goes straight to the camera
 * lease. Peer frames travel from the core to the feed of their publication, and camera pictures
 * travel to the core and to the local preview. Since operations suspend, m_closed and
 * m_cameraGeneration tell a resumed one whether it has been overtaken. Closing waits for the queue
 * before it lets go of the Room.
 */
#include "core/calls/livekit_call_media.h"

#include "base/errors.h"
#include "core/calls/livekit_core.h"

#include <QElapsedTimer>

namespace dravik {

namespace {

constexpr auto kMicrophoneName = "microphone";
constexpr auto kCameraName = "camera";

QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

} // namespace

// A track of the other party, as far as the room has told of it.
struct RemotePublication {
    QString identity;
    QString sid;
    bool video = false;
    bool camera = false;
    bool muted = false;
    bool paused = false;
    CoreHandle publication;
    CoreHandle track;
    QString trackSid;
    CoreHandle stream;
    std::unique_ptr<VideoFeed> feed;
};

// Everything that belongs to one joined room, held together so that closeOnce() can let go of it
// by replacing the object. The core is only pointed to, and the pointer is null until join() sets
// it.
struct LiveKitCallMedia::Room {
    LiveKitCore *core = nullptr;
    QMetaObject::Connection events;
    QMetaObject::Connection frames;
    CoreHandle audioDevices;
    CoreHandle room;
    CoreHandle localParticipant;
    QString localIdentity;
    CoreHandle microphoneSource;
    CoreHandle microphoneTrack;
    lk::ConnectionState state = lk::ConnectionState_CONN_DISCONNECTED;
    bool lost = false;
    std::vector<std::unique_ptr<RemotePublication>> remotes;

    // Gives null for an unknown sid. The result belongs to `remotes` and lasts until its entry is
    // removed; adding others does not move it, since the vector holds pointers.
    RemotePublication *remote(const std::string &sid)
    {
        for (auto &publication : remotes) {
            if (publication->sid == text(sid))
                return publication.get();
        }
        return nullptr;
    }

    void addRemote(const std::string &identity, const lk::OwnedTrackPublication &owned)
    {
        auto publication = std::make_unique<RemotePublication>();
        publication->identity = text(identity);
        publication->sid = text(owned.info().sid());
        publication->video = owned.info().kind() == lk::TrackKind_KIND_VIDEO;
        publication->camera = owned.info().source() == lk::TrackSource_SOURCE_CAMERA;
        publication->muted = owned.info().muted();
        publication->publication = CoreHandle(owned.handle().id());
        remotes.push_back(std::move(publication));
    }

    void removeRemote(const std::string &sid)
    {
        std::erase_if(remotes, [&](const auto &publication) { return publication->sid == text(sid); });
    }

    void subscribed(const lk::TrackSubscribed &event)
    {
        auto *publication = remote(event.track().info().sid());
        if (!publication) {
            // The core tells of the track by its publication's id; one it never announced is added here.
            lk::OwnedTrackPublication owned;
            owned.mutable_info()->set_sid(event.track().info().sid());
            owned.mutable_info()->set_kind(event.track().info().kind());
            // The camera source is assumed for any kind of track. An audio track entered this way
            // is still not shown, because video() asks for the video kind as well.
            owned.mutable_info()->set_source(lk::TrackSource_SOURCE_CAMERA);
            addRemote(event.participant_identity(), owned);
            publication = remotes.back().get();
        }
        publication->track = CoreHandle(event.track().handle().id());
        publication->trackSid = text(event.track().info().sid());
        publication->paused = event.track().info().stream_state() == lk::StreamState_STATE_PAUSED;
        // Audio needs nothing more here, as the core plays it itself. Only video gets a stream and
        // a feed, and showFrame() later finds the feed by that stream's handle id.
        if (!publication->video)
            return;
        lk::FfiRequest request;
        auto *stream = request.mutable_new_video_stream();
        stream->set_track_handle(publication->track.id());
        stream->set_type(lk::VideoStreamType_VIDEO_STREAM_NATIVE);
        stream->set_format(lk::VideoBufferType_RGBA);
        stream->set_normalize_stride(true);
        publication->stream = CoreHandle(core->request(request).new_video_stream().stream().handle().id());
        publication->feed = std::make_unique<VideoFeed>();
    }

    void unsubscribed(const std::string &sid)
    {
        // Feed, stream and track are cleared in the reverse order of their making. The publication
        // itself stays listed, so a later subscription to the same sid fills it again.
        if (auto *publication = remote(sid)) {
            publication->feed.reset();
            publication->stream = {};
            publication->track = {};
        }
    }

    // Returns whether the room is gone for good.
    bool handle(const lk::RoomEvent &event)
    {
        switch (event.message_case()) {
        case lk::RoomEvent::kTrackPublished:
            addRemote(event.track_published().participant_identity(), event.track_published().publication());
            break;
        case lk::RoomEvent::kTrackUnpublished:
            removeRemote(event.track_unpublished().publication_sid());
            break;
        case lk::RoomEvent::kTrackSubscribed:
            subscribed(event.track_subscribed());
            break;
        case lk::RoomEvent::kTrackUnsubscribed:
            unsubscribed(event.track_unsubscribed().track_sid());
            break;
        case lk::RoomEvent::kTrackMuted:
        case lk::RoomEvent::kTrackUnmuted: {
            const bool muted = event.has_track_muted();
            const auto &sid = muted ? event.track_muted().track_sid() : event.track_unmuted().track_sid();
            if (auto *publication = remote(sid))
                publication->muted = muted;
            break;
        }
        case lk::RoomEvent::kParticipantDisconnected: {
            const auto identity = text(event.participant_disconnected().participant_identity());
            std::erase_if(remotes, [&](const auto &publication) { return publication->identity == identity; });
            break;
        }
        // A state other than connected only makes connected() false, and a later event can bring
        // it back. `lost` is set by kDisconnected alone and is not cleared again in this Room.
        case lk::RoomEvent::kConnectionStateChanged:
            state = event.connection_state_changed().state();
            break;
        case lk::RoomEvent::kDisconnected:
            state = lk::ConnectionState_CONN_DISCONNECTED;
            lost = true;
            break;
        default:
            break;
        }
        return lost;
    }

    void showFrame(quint64 stream, const QImage &frame)
    {
        for (auto &publication : remotes) {
            if (publication->stream.id() == stream && publication->feed)
                publication->feed->setFrame(frame);
        }
    }
};

// One camera track: the camera's pictures go into a video source of the core, and are shown as the local preview.
class LiveKitCallMedia::CameraTrack {
public:
    std::unique_ptr<FrameSource> camera;
    CoreHandle source;
    CoreHandle track;
    QString publicationSid;
    bool front = true;
    bool muted = false;
    VideoFeed feed;
    QElapsedTimer started;

    // Runs on the thread that delivers the pictures.
    void capture(LiveKitCore &core, const QImage &picture)
    {
        // Converted to the layout that the buffer announces below. The request carries only the
        // address of the pixels, so `frame` has to outlive the call to request().
        const auto frame = picture.convertToFormat(QImage::Format_RGBA8888);
        lk::FfiRequest request;
        auto *capture = request.mutable_capture_video_frame();
        capture->set_source_handle(source.id());
        // Microseconds since the track was made, not wall time: 33,333,333 ns elapsed gives
        // 33,333.
        capture->set_timestamp_us(started.nsecsElapsed() / 1000);
        capture->set_rotation(lk::VideoRotation_VIDEO_ROTATION_0);
        auto *buffer = capture->mutable_buffer();
        buffer->set_type(lk::VideoBufferType_RGBA);
        buffer->set_width(frame.width());
        buffer->set_height(frame.height());
        buffer->set_stride(frame.bytesPerLine());
        buffer->set_data_ptr(reinterpret_cast<quint64>(frame.constBits()));
        try {
            core.request(request);
        } catch (const Error &) {
            // The source was freed while a picture was on its way.
        }
        // Queued, because the preview feed belongs to another thread than the pictures may come
        // from. With the feed as context, Qt drops a call still waiting when the track is
        // destroyed, so `this` is not used after its end. The lambda's copy of the image shares
        // its pixels.
        QMetaObject::invokeMethod(&feed, [this, frame] { feed.setFrame(frame); }, Qt::QueuedConnection);
    }
};

// m_camera is a member and also a Qt child of this object. Members are destroyed before the
// QObject base deletes its children, so it has left the child list by then and is not deleted
// twice.
LiveKitCallMedia::LiveKitCallMedia(QString peerId, CallMediaDevices devices, QObject *parent)
    : CallMedia(parent)
    , m_peerId(std::move(peerId))
    , m_devices(std::move(devices))
    , m_room(std::make_unique<Room>())
    , m_camera([this] { return createTrack(); }, [this](Track track) { return publishTrack(std::move(track)); },
               [this](Track track) { return releaseTrack(std::move(track)); }, this)
{
}

LiveKitCallMedia::~LiveKitCallMedia()
{
    // Qt would cut these connections only in the QObject destructor, after m_room is gone, yet
    // both handlers read m_room.
    QObject::disconnect(m_room->events);
    QObject::disconnect(m_room->frames);
}

Task<> LiveKitCallMedia::run(std::function<Task<>()> operation)
{
    // step() takes the operation by value, so the closure and what it captured live in the
    // coroutine's frame until the operation has finished.
    return m_queue.run([this, operation = std::move(operation)] { return step(operation); });
}

Task<> LiveKitCallMedia::step(std::function<Task<>()> operation)
{
    // A step never starts within its caller's turn, so that what the caller does next (a camera turned off) comes
    // first.
    co_await nextTurn();
    // Tested when the step's turn comes, not when it was queued: operations still waiting at a
    // close end quietly without running, which lets the queue drain.
    if (m_closed)
        co_return;
    // Listeners are told when the step ends, by an exception as well as by a normal return.
    const auto notify = finally(this, [this] { changedUnlessClosed(); });
    co_await operation();
}

Task<> LiveKitCallMedia::connect(QString url, QString token)
{
    return run([this, url, token] { return join(url, token); });
}

Task<> LiveKitCallMedia::join(QString url, QString token)
{
    auto &core = LiveKitCore::open(m_devices.coreFolder);
    m_room->core = &core;

    // The audio device is opened and its microphones counted before the network is touched, so a
    // device without a microphone fails without entering the room.
    lk::FfiRequest devices;
    devices.mutable_new_platform_audio();
    const auto audio = core.request(devices).new_platform_audio();
    if (audio.has_error())
        throw StateError("音频设备无法打开：" + text(audio.error()));
    m_room->audioDevices = CoreHandle(audio.platform_audio().handle().id());
    if (audio.platform_audio().info().recording_device_count() <= 0)
        throw StateError("没有可用的麦克风");

    m_room->events =
        QObject::connect(&core, &LiveKitCore::roomEvent, this, [this](quint64 room, const lk::RoomEvent &event) {
            // The core serves more than this session, so events of other rooms are told apart by
            // the room's handle id. Frames need no such test, as showFrame() matches them by
            // stream id.
            if (room != m_room->room.id() || m_closed)
                return;
            m_room->handle(event);
            changedUnlessClosed();
        });
    m_room->frames =
        QObject::connect(&core, &LiveKitCore::videoFrame, this,
                         [this](quint64 stream, const QImage &frame) { m_room->showFrame(stream, frame); });

    lk::FfiRequest request;
    auto *join = request.mutable_connect();
    join->set_url(url.toStdString());
    join->set_token(token.toStdString());
    auto *options = join->mutable_options();
    options->set_auto_subscribe(true);
    options->set_adaptive_stream(false);
    options->set_dynacast(false);
    // The option is in milliseconds, so 15 s is passed as 15000.
    options->set_connect_timeout_ms(std::chrono::milliseconds(kJoinTimeout).count());
    // A close during this wait does not stop the join. closeOnce() waits for the queue, so m_room
    // is still the same object afterwards, and the room handle stored below is what it then
    // disconnects.
    const auto answer = (co_await core.requestLater(request)).connect();
    if (answer.has_error())
        throw TransportError("媒体服务器无法连接：" + text(answer.error()));

    const auto &result = answer.result();
    m_room->room = CoreHandle(result.room().handle().id());
    m_room->localParticipant = CoreHandle(result.local_participant().handle().id());
    m_room->localIdentity = text(result.local_participant().info().identity());
    m_room->state = lk::ConnectionState_CONN_CONNECTED;
    // Parties who were in the room already are listed in the answer, so their publications are
    // entered here by hand. The participant handles are not needed and are dropped at once; those
    // of the publications are kept.
    for (const auto &participant : result.participants()) {
        for (const auto &publication : participant.publications())
            m_room->addRemote(participant.participant().info().identity(), publication);
        LiveKitCore::drop(participant.participant().handle().id());
    }
    // Sent only after the list above is recorded. addRemote() does not look for duplicates, so a
    // publication announced earlier by an event could otherwise be entered twice.
    lk::FfiRequest ready;
    ready.mutable_ready_for_room_event()->set_room_handle(m_room->room.id());
    core.request(ready);
}

Task<> LiveKitCallMedia::microphone(bool enabled)
{
    return run([this, enabled] { return setMicrophone(enabled); });
}

Task<> LiveKitCallMedia::setMicrophone(bool enabled)
{
    if (!m_room->localParticipant)
        co_return;
    auto &core = *m_room->core;
    // Once published, the track stays and is only muted or unmuted. For example, on, off, on
    // publishes once, then mutes, then unmutes; an off before the first on finds no track and does
    // nothing.
    if (m_room->microphoneTrack) {
        lk::FfiRequest request;
        request.mutable_local_track_mute()->set_track_handle(m_room->microphoneTrack.id());
        request.mutable_local_track_mute()->set_mute(!enabled);
        core.request(request);
        co_return;
    }
    if (!enabled)
        co_return;

    lk::FfiRequest source;
    auto *audio = source.mutable_new_audio_source();
    audio->set_type(lk::AudioSourceType_AUDIO_SOURCE_PLATFORM);
    // Ties the source to the audio device that join() opened, so the core records by itself and no
    // samples pass through this class.
    audio->set_platform_audio_handle(m_room->audioDevices.id());
    audio->set_sample_rate(48000);
    audio->set_num_channels(1);
    auto *processing = audio->mutable_options();
    processing->set_echo_cancellation(true);
    processing->set_noise_suppression(true);
    processing->set_auto_gain_control(true);
    m_room->microphoneSource = CoreHandle(core.request(source).new_audio_source().source().handle().id());

    lk::FfiRequest create;
    create.mutable_create_audio_track()->set_name(kMicrophoneName);
    create.mutable_create_audio_track()->set_source_handle(m_room->microphoneSource.id());
    const auto track = CoreHandle(core.request(create).create_audio_track().track().handle().id());

    lk::FfiRequest publish;
    auto *publishing = publish.mutable_publish_track();
    publishing->set_local_participant_handle(m_room->localParticipant.id());
    publishing->set_track_handle(track.id());
    publishing->mutable_options()->set_source(lk::TrackSource_SOURCE_MICROPHONE);
    const auto published = (co_await core.requestLater(publish)).publish_track();
    if (published.has_error())
        throw TransportError("麦克风无法发布：" + text(published.error()));
    LiveKitCore::drop(published.publication().handle().id());
    // Kept only after the publication succeeded. After a failure the member stays empty, so the
    // next enable builds and publishes a new track instead of unmuting one that nobody receives.
    m_room->microphoneTrack = track;
}

Task<> LiveKitCallMedia::speaker(bool)
{
    // The core has no loudspeaker preference: it plays through the system's output either way.
    return run([] { return ready(); });
}

Task<> LiveKitCallMedia::camera(bool on)
{
    // Counted up at the call itself, before any queueing. If on takes generation 1 and off follows
    // while it waits, off makes it 2, and enableCamera(1) then returns without opening the camera.
    const auto generation = ++m_cameraGeneration;
    if (on)
        return run([this, generation] { return enableCamera(generation); });
    return turnCameraOff();
}

Task<> LiveKitCallMedia::turnCameraOff()
{
    const auto notify = finally(this, [this] { changedUnlessClosed(); });
    co_await m_camera.disable();
}

Task<> LiveKitCallMedia::enableCamera(int generation)
{
    if (generation != m_cameraGeneration)
        co_return;
    co_await m_camera.enable();
}

Task<> LiveKitCallMedia::switchCamera()
{
    return run([this] { return turnCamera(); });
}

Task<> LiveKitCallMedia::turnCamera()
{
    if (!localTrack())
        co_return;
    // The lease's disable() does not touch this number, so a change across the wait means that
    // camera() or a close came in between. The switch then gives way: a camera turned off stays
    // off, and m_front keeps its side.
    const auto generation = m_cameraGeneration;
    co_await m_camera.disable();
    if (m_closed || generation != m_cameraGeneration)
        co_return;
    m_front = !m_front;
    co_await m_camera.enable();
}

Task<LiveKitCallMedia::Track> LiveKitCallMedia::createTrack()
{
    if (!m_devices.cameras)
        throw StateError("没有可用的摄像头");
    auto track = std::make_shared<CameraTrack>();
    track->front = m_front;
    track->camera = m_devices.cameras->open(m_front);
    auto &core = *m_room->core;

    lk::FfiRequest source;
    auto *resolution = source.mutable_new_video_source()->mutable_resolution();
    source.mutable_new_video_source()->set_type(lk::VideoSourceType_VIDEO_SOURCE_NATIVE);
    resolution->set_width(kCameraSize.width());
    resolution->set_height(kCameraSize.height());
    track->source = CoreHandle(core.request(source).new_video_source().source().handle().id());

    lk::FfiRequest create;
    create.mutable_create_video_track()->set_name(kCameraName);
    create.mutable_create_video_track()->set_source_handle(track->source.id());
    const auto created = core.request(create).create_video_track().track();
    track->track = CoreHandle(created.handle().id());

    track->started.start();
    // Connected before start() so that the first picture is not missed, and direct so that
    // capture() runs on the delivering thread. The lambda holds a raw pointer because the track
    // owns the camera; a shared one would form a cycle and keep both alive.
    QObject::connect(
        track->camera.get(), &FrameSource::frame, track->camera.get(),
        [&core, raw = track.get()](const QImage &picture) { raw->capture(core, picture); }, Qt::DirectConnection);
    co_await track->camera->start();
    co_return track;
}

Task<> LiveKitCallMedia::publishTrack(Track track)
{
    // Throwing here makes the lease release the track it has just created, so the camera does not
    // keep running outside a call.
    if (!m_room->localParticipant)
        throw StateError("尚未加入通话");
    lk::FfiRequest request;
    auto *publish = request.mutable_publish_track();
    publish->set_local_participant_handle(m_room->localParticipant.id());
    publish->set_track_handle(track->track.id());
    auto *options = publish->mutable_options();
    options->set_source(lk::TrackSource_SOURCE_CAMERA);
    options->set_simulcast(false);
    options->mutable_video_encoding()->set_max_bitrate(kCameraBitsPerSecond);
    options->mutable_video_encoding()->set_max_framerate(kCameraFramesPerSecond);
    const auto published = (co_await m_room->core->requestLater(request)).publish_track();
    if (published.has_error())
        throw TransportError("摄像头画面无法发布：" + text(published.error()));
    LiveKitCore::drop(published.publication().handle().id());
    // Until the sid is set, localTrack() reports no camera. If the camera was turned off during
    // the wait above, the lease releases the track a second time, and that release finds the sid
    // and takes the publication down.
    track->publicationSid = text(published.publication().info().sid());
    changedUnlessClosed();
}

Task<> LiveKitCallMedia::releaseTrack(Track track)
{
    std::exception_ptr failure;
    if (track->camera) {
        // Cut off before stopping, so that no new picture is passed on to capture() while the
        // camera shuts down.
        QObject::disconnect(track->camera.get(), nullptr, nullptr, nullptr);
        track->camera->stop();
    }
    // Taken out before the wait, so a second release of the same track does not unpublish the same
    // sid again. It is empty if the publication has not appeared yet, and then no request is sent.
    const auto sid = std::exchange(track->publicationSid, QString());
    if (!sid.isEmpty() && m_room->localParticipant) {
        lk::FfiRequest request;
        request.mutable_unpublish_track()->set_local_participant_handle(m_room->localParticipant.id());
        request.mutable_unpublish_track()->set_track_sid(sid.toStdString());
        request.mutable_unpublish_track()->set_stop_on_unpublish(true);
        try {
            const auto answer = (co_await m_room->core->requestLater(request)).unpublish_track();
            if (answer.has_error())
                throw TransportError("摄像头画面无法撤下：" + text(answer.error()));
        } catch (...) {
            // Held back so that listeners still hear of the vanished preview before the error
            // reaches the caller.
            failure = std::current_exception();
        }
    }
    if (!track->publicationSid.isEmpty() || !sid.isEmpty())
        changedUnlessClosed();
    // The handles go when the last holder of the track lets it go; a publication may still appear meanwhile.
    if (failure)
        std::rethrow_exception(failure);
}

std::optional<LiveKitCallMedia::Track> LiveKitCallMedia::localTrack() const
{
    const auto &track = m_camera.current();
    if (!track || (*track)->publicationSid.isEmpty() || (*track)->muted)
        return std::nullopt;
    return track;
}

std::optional<VideoView> LiveKitCallMedia::video(bool local) const
{
    if (!connected())
        return std::nullopt;
    if (local) {
        const auto track = localTrack();
        if (!track)
            return std::nullopt;
        // The feed still belongs to the track; the view only points to it. The sid in the text
        // tells one publication from the next.
        return VideoView{&(*track)->feed, "local-" + (*track)->publicationSid, true, (*track)->front};
    }
    // The first fitting publication in the order of entry wins. Tracks of anyone but m_peerId are
    // passed over, as are muted or paused ones and video from a source other than the camera.
    for (const auto &publication : m_room->remotes) {
        if (publication->identity != m_peerId || !publication->feed || publication->muted || publication->paused ||
            !publication->camera || !publication->video)
            continue;
        return VideoView{publication->feed.get(), "remote-" + publication->trackSid, false, false};
    }
    return std::nullopt;
}

bool LiveKitCallMedia::connected() const
{
    return !m_closed && m_room->state == lk::ConnectionState_CONN_CONNECTED;
}

bool LiveKitCallMedia::cameraEnabled() const
{
    return connected() && localTrack().has_value();
}

bool LiveKitCallMedia::lost() const
{
    return m_room->lost;
}

Task<> LiveKitCallMedia::close()
{
    if (!m_closing)
        m_closing = closeOnce();
    return *m_closing;
}

Task<> LiveKitCallMedia::closeOnce()
{
    // Set before the first wait, so that queued steps turn into no-ops and no further `changed` is
    // emitted.
    m_closed = true;
    ++m_cameraGeneration;
    QObject::disconnect(m_room->events);
    co_await settled(m_camera.close());
    // Camera first, then the queue: the release does not pass through the queue, so the camera
    // need not wait for a slow join. Operations already running still use m_room, which is why it
    // is replaced only after they have ended.
    co_await m_queue.drained();

    std::exception_ptr failure;
    // Without a joined room there is nothing to leave, and the core pointer may still be null.
    if (m_room->room) {
        lk::FfiRequest request;
        request.mutable_disconnect()->set_room_handle(m_room->room.id());
        try {
            co_await m_room->core->requestLater(request);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    QObject::disconnect(m_room->frames);
    auto *core = m_room->core;
    // Replaced by an empty Room, not by null, because lost() and the destructor go on reading
    // m_room after a close. A failed disconnect is rethrown only after this, so the handles are
    // let go either way.
    m_room = std::make_unique<Room>();
    m_room->core = core;
    if (failure)
        std::rethrow_exception(failure);
}

int LiveKitCallMedia::heldCoreHandles()
{
    return CoreHandle::held();
}

void LiveKitCallMedia::changedUnlessClosed()
{
    if (!m_closed)
        emit changed();
}

} // namespace dravik
