/*
 * Keeps secrets in the desktop's keyring through QtKeychain. Each request creates a job and
 * returns a task at once; start connects the job's end to that task and sets it going. Results
 * arrive through the event loop, and the storage holds no copy of them.
 */
#include "platform/secure_storage.h"

#include <qt6keychain/keychain.h>

namespace dravik {
namespace {

constexpr auto kService = "com.quenlow.dravik";

// The desktop's Secret Service.
class KeyringStorage final : public SecureStorage {
public:
    Task<std::optional<QString>> read(QString key) override
    {
        const Completer<std::optional<QString>> value;
        auto *job = new QKeychain::ReadPasswordJob(kService);
        // This runs for a missing entry as well as for a found one, so the error is looked at
        // again: a missing key reads as nullopt, not as a failure.
        start(job, key, value, [job, value] {
            value.complete(job->error() == QKeychain::NoError ? std::optional(job->textData()) : std::nullopt);
        });
        return value.task();
    }

    Task<> write(QString key, QString value) override
    {
        auto *job = new QKeychain::WritePasswordJob(kService);
        job->setTextData(value);
        return change(job, key);
    }

    Task<> remove(QString key) override { return change(new QKeychain::DeletePasswordJob(kService), key); }

private:
    static Task<> change(QKeychain::Job *job, const QString &key)
    {
        const Completer<> changed;
        start(job, key, changed, [changed] { changed.complete(); });
        return changed.task();
    }

    // The job deletes itself when it has finished.
    template <class T, class Succeed>
    static void start(QKeychain::Job *job, const QString &key, const Completer<T> &outcome, Succeed succeed)
    {
        job->setKey(key);
        // EntryNotFound counts as success, so removing a key that isn't there completes normally.
        // Other errors, such as a locked keyring, fail the task with a message for the user.
        connect(job, &QKeychain::Job::finished, job, [job, outcome, succeed] {
            if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
                succeed();
            else
                outcome.fail(
                    FileError(QString("无法使用系统密钥环，请确认它已安装并解锁（%1）").arg(job->errorString())));
        });
        job->start();
    }
};

} // namespace

std::shared_ptr<SecureStorage> systemSecureStorage(const Folders &)
{
    return std::make_shared<KeyringStorage>();
}

} // namespace dravik
