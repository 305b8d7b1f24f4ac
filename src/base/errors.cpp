/*
 * Builds the errors' messages and turns a caught exception into text to show.
 */
#include "base/errors.h"

namespace dravik {

// Keeps the UTF-8 form as a member, so the pointer from what() stays valid as long as the error.
Error::Error(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

ApiException::ApiException(int status, QString code, QString message)
    : Error(std::move(message))
    , m_status(status)
    , m_code(std::move(code))
{
}

TimeoutError::TimeoutError(QString message)
    : Error(std::move(message))
{
}

QString FormatError::text() const
{
    return "FormatException: " + message();
}

QString StateError::text() const
{
    return "Bad state: " + message();
}

Cancelled::Cancelled(QString message)
    : Error(std::move(message))
{
}

QString errorText(const std::exception &error)
{
    // The virtual text() adds a type's prefix: a FormatError with "x" gives "FormatException: x".
    if (const auto *own = dynamic_cast<const Error *>(&error))
        return own->text();
    return QString::fromLocal8Bit(error.what());
}

QString errorText(const std::exception_ptr &error)
{
    // An exception_ptr can be inspected only by rethrowing it. It must not be null, and what
    // doesn't derive from std::exception passes through to the caller.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &caught) {
        return errorText(caught);
    }
}

} // namespace dravik
