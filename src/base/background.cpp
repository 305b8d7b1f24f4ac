#include "base/background.h"

#include <QCoreApplication>

namespace dravik {

void detail::runOnPool(QThreadPool &pool, std::function<void()> work, std::function<void(std::exception_ptr)> deliver)
{
    // Tasks are not thread-safe, so the pool's thread only ever sees a bare pointer to what completes one.
    auto *delivery = new std::function(std::move(deliver));
    pool.start([work = std::move(work), delivery] {
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        auto finish = [error, delivery] { (*std::unique_ptr<decltype(deliver)>(delivery))(error); };
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(finish), Qt::QueuedConnection);
    });
}

// Not Qt's global pool: image scaling splits its work over that one and would wait for our jobs, or for itself.
QThreadPool &detail::sharedPool()
{
    static QThreadPool *const pool = [] {
        qAddPostRoutine([] { sharedPool().waitForDone(); });
        return new QThreadPool;
    }();
    return *pool;
}

Worker::Worker()
{
    m_pool.setMaxThreadCount(1);
}

} // namespace dravik
