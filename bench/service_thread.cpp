/*
 * Builds, uses and destroys the service on one thread by sending work to an object that lives
 * there and blocking until it is done, so calling run() from that same thread would deadlock.
 */
#include "service_thread.h"

#include <exception>

namespace dravik::test {

ServiceThread::ServiceThread()
    : m_context(std::make_unique<QObject>())
{
    m_context->moveToThread(&m_thread);
    m_thread.start();
    run([this] { m_service = std::make_unique<standin::StandInService>(); });
    m_address = call([](standin::StandInService &service) { return service.address(); });
    qputenv("SSL_CERT_FILE", call([](standin::StandInService &service) { return service.server().caFile(); }).toUtf8());
}

ServiceThread::~ServiceThread()
{
    run([this] { m_service.reset(); });
    m_thread.quit();
    m_thread.wait();
    qunsetenv("SSL_CERT_FILE");
}

void ServiceThread::run(const std::function<void()> &work)
{
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        m_context.get(),
        [&] {
            try {
                work();
            } catch (...) {
                // An exception must not leave the event handler, so it is carried back and
                // rethrown to the caller.
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace dravik::test
