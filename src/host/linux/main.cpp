// The program dravik on Linux: one instance for each user, one main window, and the engine running the application.

#include "host/linux/host_window.h"
#include "host/linux/single_instance.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    using namespace dravik;

    host::InstanceLock lock;
    if (!lock.claim()) {
        // A later start only brings the first instance's window up; its arguments are not passed on.
        const QCoreApplication application(argc, argv);
        lock.askFirstToShow();
        return 0;
    }

    engine::Project project;
    project.arguments.assign(argv + std::min(argc, 1), argv + argc);
    const auto engine = engine::Engine::start(argc, argv, project);
    if (!engine)
        return 1;

    const host::ShowRequests requests(lock);
    host::HostWindow window(*engine);
    QObject::connect(&requests, &host::ShowRequests::showRequested, &window, &host::HostWindow::restore);
    return engine->run();
}
