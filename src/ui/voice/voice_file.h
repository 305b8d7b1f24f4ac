// The local copy of a voice message's file, fetched when it is not there yet.
#pragma once

#include "base/task.h"
#include "core/records/message_bodies.h"

namespace dravik {

class AppState;

Task<QString> voiceFilePath(AppState &state, QString conversationId, VoiceMessageBody body);

} // namespace dravik
