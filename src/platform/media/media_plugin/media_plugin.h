// The C interface of the media plugin, a library of its own beside the application library, so that Qt Multimedia
// and the audio codecs are loaded when a camera or the microphone is first used, and not at start-up.
#pragma once

#include <cstdint>

extern "C" {

// Called with each picture, as RGBA rows, on whatever thread the system delivers it.
using DravikCameraFrame = void (*)(void *context, const uint8_t *rgba, int width, int height, int stride);

struct DravikCameraPlugin {
    // The video devices of the system.
    int (*count)();
    // Starts the device of that index; null when it cannot be opened.
    void *(*open)(int index, DravikCameraFrame frame, void *context);
    // Stops the camera; no picture is delivered once this returns.
    void (*close)(void *camera);
};

// Records the default microphone into an AAC-LC .m4a file at 128 kbit/s, 44,100 Hz, two channels. All of it runs
// on the thread that started the recording.
struct DravikVoiceRecorder {
    // Null when there is no microphone or the file cannot be written.
    void *(*start)(const char *path);
    // The loudest sample of the latest block, in dBFS; minus infinity for silence.
    double (*level)(void *recorder);
    double (*seconds)(void *recorder);
    // Ends the file and frees the recorder; 0 when the file is not whole.
    int (*stop)(void *recorder);
    // Frees the recorder; the caller deletes the file.
    void (*cancel)(void *recorder);
};

// What a player tells, through its callback, on the thread that opened it.
enum DravikPlayerEvent { DravikPlayerPlaying = 0, DravikPlayerCompleted = 1, DravikPlayerStopped = 2 };
using DravikPlayerCallback = void (*)(void *context, int event);

// Plays an audio file through the default output.
struct DravikVoicePlayer {
    // Reads the whole file; null when it cannot be read or there is no output.
    void *(*open)(const char *path, DravikPlayerCallback callback, void *context);
    void (*play)(void *player);
    void (*stop)(void *player);
    // Frees the player; no event comes once this returns.
    void (*close)(void *player);
};

struct DravikMediaPlugin {
    DravikCameraPlugin cameras;
    DravikVoiceRecorder recorder;
    DravikVoicePlayer player;
};

// The plugin's one entry.
using DravikMediaPluginEntry = const DravikMediaPlugin *(*)();
}
