// Owns the one camera track that this member publishes. Whatever the interleaving of enables, disables and a close,
// at most one track is held, and a track whose enable was overtaken ends released and unpublished.
#pragma once

#include "base/task.h"

#include <functional>
#include <optional>

namespace dravik {

template <class Track>
class CameraCaptureLease : public QObject {
public:
    using Create = std::function<Task<Track>()>;
    using Use = std::function<Task<>(Track)>;

    CameraCaptureLease(Create create, Use publish, Use release, QObject *parent = nullptr)
        : QObject(parent)
        , m_create(std::move(create))
        , m_publish(std::move(publish))
        , m_release(std::move(release))
    {
    }

    const std::optional<Track> &current() const { return m_current; }
    bool closed() const { return m_closed; }

    Task<> enable()
    {
        if (m_closed || m_current)
            co_return;
        const auto generation = ++m_generation;
        const Track track = co_await m_create();
        if (m_closed || generation != m_generation) {
            co_await m_release(track);
            co_return;
        }
        m_current = track;
        std::exception_ptr failure;
        try {
            co_await m_publish(track);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (m_current == track)
                m_current.reset();
            co_await m_release(track);
            std::rethrow_exception(failure);
        }
        // A disable during the publish released the track before its publication appeared: release it again.
        if (m_closed || generation != m_generation)
            co_await m_release(track);
    }

    Task<> disable()
    {
        ++m_generation;
        const auto track = std::exchange(m_current, std::nullopt);
        if (track)
            co_await m_release(*track);
    }

    Task<> close()
    {
        m_closed = true;
        co_await disable();
    }

private:
    Create m_create;
    Use m_publish;
    Use m_release;
    std::optional<Track> m_current;
    int m_generation = 0;
    bool m_closed = false;
};

} // namespace dravik
