#include "host/linux/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <chrono>

namespace dravik::host {
namespace {

using namespace std::chrono_literals;

constexpr auto kConnectLimit = 2s;

// Only the user may reach the socket, so nobody else can make the window come up, nor take the name first.
QString privateFolder()
{
    auto runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::homePath();
    const auto folder = runtime + "/dravik";
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

} // namespace

InstanceLock::InstanceLock()
    : m_folder(privateFolder())
    , m_lock(std::make_unique<QLockFile>(m_folder + "/instance.lock"))
{
    // Stale only when its process is gone, however long the first instance has run.
    m_lock->setStaleLockTime(0);
}

bool InstanceLock::claim()
{
    // A lock that can't be made at all keeps no other instance out: this one runs.
    return m_lock->tryLock(0) || m_lock->error() != QLockFile::LockFailedError;
}

bool InstanceLock::askFirstToShow() const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(std::chrono::milliseconds(kConnectLimit).count()))
        return false;
    // The connection itself is the request.
    socket.disconnectFromServer();
    return true;
}

ShowRequests::ShowRequests(const InstanceLock &lock)
    : m_server(std::make_unique<QLocalServer>())
{
    // What is left at the path belongs to an instance that has ended: the lock is ours.
    QLocalServer::removeServer(lock.socketPath());
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->listen(lock.socketPath());
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (auto *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            emit showRequested();
        }
    });
}

ShowRequests::~ShowRequests() = default;

} // namespace dravik::host
