#include "platform/secure_storage.h"

#include "base/digest.h"
#include "base/files.h"
#include "platform/folders.h"

#include <QFile>

#include <windows.h>

#include <dpapi.h>

namespace dravik {
namespace {

const QString kFailure = "无法使用系统的数据保护（%1）";

// Also bound to the key, so a protected value copied under another key does not open.
QByteArray entropyOf(const QString &key)
{
    return "dravik secure storage\n" + key.toUtf8();
}

DATA_BLOB blobOf(QByteArray &bytes)
{
    return {static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE *>(bytes.data())};
}

QByteArray takeBlob(DATA_BLOB &blob)
{
    QByteArray bytes(reinterpret_cast<const char *>(blob.pbData), static_cast<qsizetype>(blob.cbData));
    SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    return bytes;
}

FileError systemFailure()
{
    return FileError(kFailure.arg(GetLastError()));
}

// Each value is a file of its own, sealed for the signed-in user with the system's data protection; nothing is ever
// written in the clear.
class ProtectedFileStorage final : public SecureStorage {
public:
    explicit ProtectedFileStorage(QString folder)
        : m_folder(std::move(folder))
    {
    }

    Task<std::optional<QString>> read(QString key) override
    {
        const auto path = pathOf(key);
        if (!QFile::exists(path))
            co_return std::nullopt;
        auto sealed = readFile(path);
        auto entropy = entropyOf(key);
        DATA_BLOB input = blobOf(sealed);
        DATA_BLOB salt = blobOf(entropy);
        DATA_BLOB output{};
        if (!CryptUnprotectData(&input, nullptr, &salt, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
            throw systemFailure();
        co_return QString::fromUtf8(takeBlob(output));
    }

    Task<> write(QString key, QString value) override
    {
        auto plain = value.toUtf8();
        auto entropy = entropyOf(key);
        DATA_BLOB input = blobOf(plain);
        DATA_BLOB salt = blobOf(entropy);
        DATA_BLOB output{};
        const bool sealed =
            CryptProtectData(&input, L"dravik", &salt, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output);
        plain.fill('\0');
        if (!sealed)
            throw systemFailure();
        makeFolder(m_folder);
        writeFile(pathOf(key), takeBlob(output));
        co_return;
    }

    Task<> remove(QString key) override
    {
        const auto path = pathOf(key);
        QFile file(path);
        if (file.exists() && !file.remove())
            throw fileError(file);
        co_return;
    }

private:
    // The key's digest, so that no key needs escaping and none shows in the folder.
    QString pathOf(const QString &key) const { return m_folder + "/" + sha256Hex(key.toUtf8()) + ".sealed"; }

    QString m_folder;
};

} // namespace

std::shared_ptr<SecureStorage> systemSecureStorage(const Folders &folders)
{
    return std::make_shared<ProtectedFileStorage>(folders.applicationSupport + "/secure");
}

} // namespace dravik
