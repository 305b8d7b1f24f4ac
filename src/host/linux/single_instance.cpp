#include "host/linux/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <tuple>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace dravik::host {
namespace {

using namespace std::chrono_literals;

constexpr auto kConnectLimit = 2s;
constexpr mode_t kLockMode = 0600;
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
{
}

InstanceLock::~InstanceLock()
{
    if (m_lock >= 0)
        ::close(m_lock);
}

// The system's lock on an open file ends with the process however it ends, so no lock is ever left stale, and taking
// it writes nothing that must reach the disk before the window can show.
bool InstanceLock::claim()
{
    const QByteArray path = QFile::encodeName(m_folder + "/" + kLockName);
    m_lock = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, kLockMode);
    // A lock that can't be made at all keeps no other instance out: this one runs.
    if (m_lock < 0)
        return true;
    if (::flock(m_lock, LOCK_EX | LOCK_NB) == 0) {
        // The file names the instance that holds it, for whoever looks; the lock doesn't depend on it.
        const QByteArray process = QByteArray::number(qint64(::getpid())) + "\n";
        if (::ftruncate(m_lock, 0) == 0)
            std::ignore = ::write(m_lock, process.constData(), size_t(process.size()));
        return true;
    }
    const bool held = errno == EWOULDBLOCK;
    ::close(m_lock);
    m_lock = -1;
    return !held;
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
