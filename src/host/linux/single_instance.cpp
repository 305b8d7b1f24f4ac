#include "host/linux/single_instance.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <chrono>

namespace dravik::host {
namespace {

using namespace std::chrono_literals;

constexpr auto kConnectLimit = 2s;
constexpr auto kUnwrittenLockAge = 1s;
const auto kLockName = QStringLiteral("instance.lock");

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
    , m_lock(std::make_unique<QLockFile>(m_folder + "/" + kLockName))
{
    // Stale only when its process is gone, however long the first instance has run.
    m_lock->setStaleLockTime(0);
}

bool InstanceLock::claim()
{
    // A lock that can't be made at all keeps no other instance out: this one runs.
    if (m_lock->tryLock(0) || m_lock->error() != QLockFile::LockFailedError)
        return true;
    if (!isUnwritten() || !m_lock->removeStaleLockFile())
        return false;
    return m_lock->tryLock(0) || m_lock->error() != QLockFile::LockFailedError;
}

// A lock file that names no process was left by an instance that ended, killed or with the machine, between making
// the file and writing into it. No instance holds it, and none would ever take it again. One younger than a moment
// may still be written by an instance starting now.
bool InstanceLock::isUnwritten() const
{
    qint64 process = 0;
    QString host;
    QString application;
    if (m_lock->getLockInfo(&process, &host, &application))
        return false;
    const QDateTime made = QFileInfo(m_folder + "/" + kLockName).lastModified();
    return made.isValid() &&
           made.addMSecs(std::chrono::milliseconds(kUnwrittenLockAge).count()) <= QDateTime::currentDateTime();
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
