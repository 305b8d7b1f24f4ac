// The one family of errors. Decisions to retry, skip or keep go by type; errorText() gives what the user sees.
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace dravik {

class Error : public std::exception {
public:
    explicit Error(QString message);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    // The form in which the error is shown.
    virtual QString text() const { return m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The service answered with a failure status.
class ApiException : public Error {
public:
    ApiException(int status, QString code, QString message);

    int status() const { return m_status; }
    const QString &code() const { return m_code; }

private:
    int m_status;
    QString m_code;
};

class TimeoutError : public Error {
public:
    explicit TimeoutError(QString message = "请求超时，请稍后重试");
};

// A connection could not be made or trusted, or broke before the answer was complete.
class TransportError : public Error {
public:
    using Error::Error;
};

// Data failed a check.
class FormatError : public Error {
public:
    using Error::Error;
    QString text() const override;
};

// The action is not possible now.
class StateError : public Error {
public:
    using Error::Error;
    QString text() const override;
};

class ArgumentError : public Error {
public:
    using Error::Error;
};

// A file, the database or the secure storage could not be read or written.
class FileError : public Error {
public:
    using Error::Error;
};

class Cancelled : public Error {
public:
    explicit Cancelled(QString message = "操作已取消");
};

// Thrown into whoever awaits work whose owner or completer was destroyed first.
class Abandoned : public Cancelled {
public:
    Abandoned() = default;
};

QString errorText(const std::exception &error);
QString errorText(const std::exception_ptr &error);

} // namespace dravik
