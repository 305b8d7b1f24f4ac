// The stand-in service on a thread of its own, as a real service runs apart from the program, so that its work is
// no part of what the program's UI thread is measured doing. Everything that touches the service goes through
// call(), which runs on the service's thread and waits for it.
#pragma once

#include "support/service/stand_in_service.h"

#include <QThread>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace dravik::test {

class ServiceThread {
public:
    ServiceThread();
    ~ServiceThread();
    Q_DISABLE_COPY_MOVE(ServiceThread)

    template <class Work>
    auto call(Work work)
    {
        using Result = std::invoke_result_t<Work, standin::StandInService &>;
        if constexpr (std::is_void_v<Result>) {
            run([&] { work(*m_service); });
        } else {
            std::optional<Result> result;
            run([&] { result.emplace(work(*m_service)); });
            return std::move(*result);
        }
    }

    const QString &address() const { return m_address; }

private:
    void run(const std::function<void()> &work);

    QThread m_thread;
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<standin::StandInService> m_service;
    QString m_address;
};

} // namespace dravik::test
