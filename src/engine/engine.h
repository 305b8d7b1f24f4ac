// The engine as the host sees it: it starts Qt, loads the application library from the data folder, owns the view in
// which the application runs, and carries the channels and the lifecycle between host and application. This header
// is free of Qt.
#pragma once

#include "engine/application_link.h"
#include "engine/messenger.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dravik::engine {

// The files the engine runs.
struct Project {
    // Holds the application library "app.so". A relative folder lies beside the executable, whatever the working
    // directory is.
    std::string dataFolder = "data";
    // Handed to the application, which doesn't read them.
    std::vector<std::string> arguments;
};

// A native window: an X11 window id or a Windows HWND.
using NativeWindow = std::uintptr_t;

class Engine {
public:
    virtual ~Engine() = default;

    // Starts Qt unless it runs already, then loads and starts the application. Gives null when the application
    // library can't be loaded or gives no view; the reason is on standard error.
    static std::unique_ptr<Engine> start(int &argc, char **argv, Project project);

    // The host's end of the channels.
    virtual Messenger &messenger() = 0;

    // Puts the application's view into the host's window, filling it.
    virtual void attachView(NativeWindow host) = 0;
    // For a host whose window is not Qt's: makes the view a native window of the given size in physical pixels, ready
    // to become a child of the host's window, and gives it. Such a host runs the system's message loop, not run().
    virtual NativeWindow embedView(int width, int height) = 0;
    // For such a host: its window was shown, hidden, minimised, restored, activated or deactivated. The view inside it
    // sees none of that, so the application's lifecycle follows these reports instead.
    virtual void hostWindowChanged(LifecycleState state) = 0;
    // Calls back once the view has drawn its next frame.
    virtual void onNextFrame(std::function<void()> drawn) = 0;

    // The system's fonts changed.
    virtual void reloadFonts() = 0;

    // Runs the UI thread's loop until quit(). Gives the exit code.
    virtual int run() = 0;
    virtual void quit(int code = 0) = 0;
};

// Calls back once, on the UI thread, unless destroyed before.
class Alarm {
public:
    virtual ~Alarm() = default;
};

std::unique_ptr<Alarm> setAlarm(std::chrono::milliseconds after, std::function<void()> ring);
// Runs the call on a later turn of the UI thread's loop.
void post(std::function<void()> call);

} // namespace dravik::engine
