/*
 * Builds the refusals that the service's code throws. Each factory fixes an HTTP status and a
 * machine-readable code, and the caller supplies at most the message shown to the user. Only
 * conflict leaves the code open.
 */
#include "support/service/domain_refusal.h"

namespace dravik::standin {

// The base class is initialised first, so it copies code while that is still intact; the later
// move then empties the parameter.
DomainRefusal::DomainRefusal(int status, QString code, QString message)
    : std::runtime_error(code.toStdString())
    , m_status(status)
    , m_code(std::move(code))
    , m_message(std::move(message))
{
}

DomainRefusal DomainRefusal::badRequest(const QString &message)
{
    return {400, "invalid_request", message};
}

DomainRefusal DomainRefusal::unauthorized()
{
    return {401, "unauthorized", "请先登录"};
}

DomainRefusal DomainRefusal::forbidden(const QString &message)
{
    return {403, "forbidden", message};
}

DomainRefusal DomainRefusal::notFound(const QString &message)
{
    return {404, "not_found", message};
}

DomainRefusal DomainRefusal::conflict(const QString &code, const QString &message)
{
    return {409, code, message};
}

} // namespace dravik::standin
