// Stands in for the application library in the window tests: an empty view, and the application's end of the window
// channel, which the tests drive through the functions below.

#include "engine/application_link.h"

#include <QWidget>

namespace {

dravik::engine::Messenger *messenger = nullptr;
int closeRequests = 0;

} // namespace

DRAVIK_EXPORT QWidget *dravikApplicationMain(dravik::engine::ApplicationLink &link)
{
    messenger = link.messenger;
    closeRequests = 0;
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
