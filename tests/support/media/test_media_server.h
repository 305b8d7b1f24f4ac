// The tests' forwarding media server, run with Node for as long as the object lives. It checks tokens with the
// secret that the stand-in signs them with.
#pragma once

#include <QProcess>

namespace dravik::test {

class TestMediaServer {
public:
    static inline const QByteArray kSecret = "media-secret";

    // Throws a std::runtime_error when the server does not start.
    TestMediaServer();
    ~TestMediaServer();

    QString url() const { return m_url; }
    // Ends the server at once, as a crash would.
    void kill();

private:
    QProcess m_process;
    QString m_url;
};

// Why media tests cannot run here, or empty when they can: they need a network namespace of their own.
QString mediaTestsRefusal();

} // namespace dravik::test
