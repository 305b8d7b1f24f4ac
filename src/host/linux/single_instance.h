// Keeps one instance of the program for each user: the first holds a lock for its whole life and listens on a local
// socket in the user's private runtime folder; a later one connects there, which asks the first to show its window.
#pragma once

#include <QObject>

#include <memory>

class QLocalServer;

namespace dravik::host {

class InstanceLock {
public:
    InstanceLock();
    ~InstanceLock();
    Q_DISABLE_COPY_MOVE(InstanceLock)

    // True when this process is the first instance; it then keeps the lock until destroyed. Also true when the lock
    // can't be made, for lack of a runtime folder say.
    bool claim();
    // From a later instance: asks the first to show itself. False when it can't be reached.
    bool askFirstToShow() const;

    QString socketPath() const { return m_folder + "/instance"; }

private:
    QString m_folder;
    int m_lock = -1;
};

// The first instance's end of the socket. Needs the event loop.
class ShowRequests : public QObject {
    Q_OBJECT

public:
    explicit ShowRequests(const InstanceLock &lock);
    ~ShowRequests() override;

signals:
    void showRequested();

private:
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace dravik::host
