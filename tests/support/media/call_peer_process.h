// The other party of a call test as a process of its own (the program call-peer), with its own sound server.
#pragma once

#include <QProcess>
#include <QStringList>

namespace dravik::test {

class CallPeerProcess {
public:
    // Joins the room at url with the token; peerId is the identity of the party it shows.
    CallPeerProcess(const QString &pulseServer, const QString &url, const QString &token, const QString &peerId);
    ~CallPeerProcess();

    // Whether it has printed the line: "joined", "sees-pattern" or "failed ...".
    bool said(const QString &line);
    QStringList lines();
    // "mute" or "unmute".
    void tell(const QByteArray &command);

private:
    QProcess m_process;
    QStringList m_lines;
};

} // namespace dravik::test
