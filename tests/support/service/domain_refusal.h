// A request the stand-in service turns down, answered with its error body {"error": {"code", "message"}}.
#pragma once

#include "support/service/http.h"

#include <stdexcept>

namespace dravik::standin {

// Handlers and the helpers they call throw this from any depth, and DomainRoutes::answer catches
// it and sends response(). As a std::runtime_error, what() yields just the code; the user-facing
// text is reached through message().
class DomainRefusal : public std::runtime_error {
public:
    DomainRefusal(int status, QString code, QString message);

    int status() const { return m_status; }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }

    HttpResponse response() const { return HttpResponse::error(m_status, m_code, m_message); }

    static DomainRefusal badRequest(const QString &message);
    static DomainRefusal unauthorized();
    static DomainRefusal forbidden(const QString &message = "没有权限");
    static DomainRefusal notFound(const QString &message = "资源不存在");
    // The code is a parameter here because several different conflicts share status 409 and a
    // client can tell them apart only by it.
    static DomainRefusal conflict(const QString &code, const QString &message);

private:
    int m_status;
    QString m_code;
    QString m_message;
};

} // namespace dravik::standin
