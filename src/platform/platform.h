// The system's services, as the application is handed them. Tests hand it others.
#pragma once

#include "platform/folders.h"
#include "platform/media/voice_player.h"
#include "platform/media/voice_recorder.h"
#include "platform/web_socket.h"

#include <memory>

namespace dravik {

class Cameras;
class Channels;
class Clipboard;
class FileDialogs;
class Lifecycle;
class MediaPermissions;
class Opener;
class SecureStorage;

struct Platform {
    Folders folders;
    std::shared_ptr<SecureStorage> secureStorage;
    std::shared_ptr<Lifecycle> lifecycle;
    std::shared_ptr<Channels> channels;
    std::shared_ptr<Opener> opener;
    std::shared_ptr<FileDialogs> fileDialogs;
    std::shared_ptr<Clipboard> clipboard;
    WebSocketFactory webSockets;
    // Calls: the folder of the media core's libraries, the cameras, and the user's leave to use them.
    QString mediaCoreFolder;
    std::shared_ptr<Cameras> cameras;
    std::shared_ptr<MediaPermissions> mediaPermissions;
    // Voice messages: a new recorder for each recording, a new player for each playback.
    VoiceRecorderFactory voiceRecorders;
    VoicePlayerFactory voicePlayers;
};

// The real services. The channels come from the engine.
Platform systemPlatform(std::shared_ptr<Channels> channels);

} // namespace dravik
