/*
 * Turns failures of Qt and the standard library into a thrown FileError that carries the file's
 * name and the reason. Calls on an open device report through fileError, while path-only
 * operations have no device to ask and build the error from the path.
 */
#include "base/files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>

namespace dravik {
namespace {

FileError errorAt(const QString &path, const QString &reason)
{
    // Both values go into one arg() call, so a file name that itself contains "%2" is not
    // substituted again.
    return FileError(QString("无法读写“%1”：%2").arg(QFileInfo(path).fileName(), reason));
}

} // namespace

FileError fileError(const QFileDevice &file)
{
    return errorAt(file.fileName(), file.errorString());
}

void openFile(QFileDevice &file, QIODevice::OpenMode mode)
{
    if (!file.open(mode))
        throw fileError(file);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    openFile(file, QIODevice::ReadOnly);
    auto bytes = file.readAll();
    // readAll() returns what it got before a failure, so only error() tells a cut-off read from a
    // complete one.
    if (file.error() != QFileDevice::NoError)
        throw fileError(file);
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    openFile(file, QIODevice::WriteOnly);
    // A short write skips commit(), and the destructor then discards the temporary file, leaving
    // the destination untouched.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw fileError(file);
}

void replaceFile(const QString &source, const QString &destination)
{
    std::error_code error;
    std::filesystem::rename(QFileInfo(source).filesystemFilePath(), QFileInfo(destination).filesystemFilePath(), error);
    if (error)
        throw errorAt(destination, QString::fromLocal8Bit(error.message().c_str()));
}

void makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        throw errorAt(path, "无法创建文件夹");
}

} // namespace dravik
