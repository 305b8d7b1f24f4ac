// Stands in for the application library in the window tests: an empty view, and the application's end of the window
// channel, which the tests drive through the functions below, and a record of the lifecycle states it was told.

#include "engine/application_link.h"

#include <QWidget>

#include <string>

namespace {

dravik::engine::Messenger *messenger = nullptr;
int closeRequests = 0;
// One letter a report: r resumed, i inactive, h hidden.
std::string lifecycleReports;

} // namespace

DRAVIK_EXPORT QWidget *dravikApplicationMain(dravik::engine::ApplicationLink &link)
{
    messenger = link.messenger;
    closeRequests = 0;
    lifecycleReports.clear();
    link.lifecycleChanged = [](dravik::engine::LifecycleState state) {
        using State = dravik::engine::LifecycleState;
        lifecycleReports += state == State::Resumed ? 'r' : state == State::Inactive ? 'i' : 'h';
    };
    messenger->setHandler("com.quenlow.dravik/window",
                          [](const std::string &method, const std::string &, dravik::engine::Reply reply) {
                              if (method == "requestClose")
                                  ++closeRequests;
                              if (reply)
                                  reply(dravik::engine::MethodResult::success());
                          });
    return new QWidget;
}

DRAVIK_EXPORT dravik::engine::Messenger *testMessenger()
{
    return messenger;
}

DRAVIK_EXPORT int testCloseRequests()
{
    return closeRequests;
}

DRAVIK_EXPORT const char *testLifecycleReports()
{
    return lifecycleReports.c_str();
}
