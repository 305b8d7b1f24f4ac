// The C interface of the camera plugin, a library of its own beside the application library, so that Qt Multimedia
// is loaded when a camera is first opened and not at start-up.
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

// The plugin's one entry.
using DravikCameraPluginEntry = const DravikCameraPlugin *(*)();
}
