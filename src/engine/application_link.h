// What the engine hands the entry of the application library, and the entry's name. Free of Qt, like the engine's
// other headers, so nothing of the project's own types crosses between the program and the library but these.
#pragma once

#include "engine/messenger.h"

#include <functional>
#include <string>
#include <vector>

namespace dravik::engine {

// Whether the user has the window before them.
enum class LifecycleState {
    Resumed,  // the active window
    Inactive, // visible without the focus
    Hidden,   // minimised or in the tray
};

struct ApplicationLink {
    // The application's end of the channels.
    Messenger *messenger = nullptr;
    // The program's arguments after its name, as UTF-8.
    std::vector<std::string> arguments;
    // Set by the application; the engine calls it whenever the window's lifecycle state changes.
    std::function<void(LifecycleState)> lifecycleChanged;
};

// The application library exports `extern "C" QWidget *dravikApplicationMain(dravik::engine::ApplicationLink &)`.
// The engine owns the widget it returns, and the link outlives it.
inline constexpr char kApplicationEntry[] = "dravikApplicationMain";

} // namespace dravik::engine

// Marks a function that the application library exports.
#ifdef _WIN32
#define DRAVIK_EXPORT extern "C" __declspec(dllexport)
#else
#define DRAVIK_EXPORT extern "C" [[gnu::visibility("default")]]
#endif
