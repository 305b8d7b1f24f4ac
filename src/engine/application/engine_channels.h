// The application's channels, carried by the engine's messenger. Values cross as JSON text.
#pragma once

#include "engine/messenger.h"
#include "platform/channel.h"

namespace dravik {

class EngineChannels : public Channels {
public:
    explicit EngineChannels(engine::Messenger &messenger);

    // Fails with NotImplemented when the other side has no handler for the method, and with a StateError when its
    // handler failed.
    Task<QJsonValue> invoke(const QString &channel, const QString &method, const QJsonValue &argument = {}) override;
    void setHandler(const QString &channel, Handler handler) override;

private:
    engine::Messenger &m_messenger;
};

} // namespace dravik
