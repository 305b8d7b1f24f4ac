/*
 * Assembles the system's services into one Platform value. Only the channels come from the caller;
 * the rest is created here, and services that depend on a folder are given it as they are made.
 */
#include "platform/platform.h"

#include "platform/clipboard.h"
#include "platform/file_dialogs.h"
#include "platform/lifecycle.h"
#include "platform/media/cameras.h"
#include "platform/media/media_permissions.h"
#include "platform/opener.h"
#include "platform/secure_storage.h"

namespace dravik {

Platform systemPlatform(std::shared_ptr<Channels> channels)
{
    Platform platform;
    platform.folders = systemFolders();
    platform.secureStorage = systemSecureStorage(platform.folders);
    platform.lifecycle = std::make_shared<Lifecycle>();
    platform.channels = std::move(channels);
    platform.webSockets = systemWebSocket;
    platform.opener = systemOpener();
    platform.fileDialogs = systemFileDialogs();
    platform.clipboard = systemClipboard();
    // Must precede the cameras, recorders and players, which are each given this folder to find
    // the media plugin in.
    platform.mediaCoreFolder = applicationLibraryFolder();
    platform.cameras = systemCameras(platform.mediaCoreFolder);
    platform.mediaPermissions = std::make_shared<MediaPermissions>();
    platform.voiceRecorders = systemVoiceRecorders(platform.mediaCoreFolder);
    platform.voicePlayers = systemVoicePlayers(platform.mediaCoreFolder);
    return platform;
}

} // namespace dravik
