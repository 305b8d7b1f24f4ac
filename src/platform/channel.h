// Named method channels between the application and the program that hosts it.
#pragma once

#include "base/task.h"

#include <QJsonValue>

#include <functional>

namespace dravik {

// The other side has no handler for the channel or the method.
class NotImplemented : public Error {
public:
    using Error::Error;
};

class Channels {
public:
    using Handler = std::function<Task<QJsonValue>(QString method, QJsonValue argument)>;

    virtual ~Channels() = default;

    virtual Task<QJsonValue> invoke(const QString &channel, const QString &method, const QJsonValue &argument = {}) = 0;
    // An empty handler removes the present one.
    virtual void setHandler(const QString &channel, Handler handler) = 0;
};

} // namespace dravik
