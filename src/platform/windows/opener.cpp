#include "platform/opener.h"

#include "base/errors.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <shellapi.h>

namespace dravik {
namespace {

QFileInfo existing(const QString &path, bool folder)
{
    const QFileInfo info(path);
    if (!info.exists() || (folder && !info.isDir()))
        throw FileError("找不到 " + path);
    return info;
}

// The shell starts the handler and reports only whether it could.
void shellOpen(const QString &target, const wchar_t *program = nullptr)
{
    const auto native = QDir::toNativeSeparators(target).toStdWString();
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", program ? program : native.c_str(),
                                                program ? native.c_str() : nullptr, nullptr, SW_SHOWNORMAL));
    // Values up to 32 are the shell's errors.
    constexpr INT_PTR kLastShellError = 32;
    if (result <= kLastShellError)
        throw FileError("没有可以打开 " + target + " 的应用");
}

class SystemOpener : public Opener {
public:
    Task<> openFile(QString path) override
    {
        shellOpen(existing(path, false).absoluteFilePath());
        co_return;
    }

    Task<> openFolder(QString path) override
    {
        // In Explorer, whatever else the user has made the folders' default handler.
        shellOpen(existing(path, true).absoluteFilePath(), L"explorer.exe");
        co_return;
    }

    Task<> openUrl(QUrl url) override
    {
        if (!url.isValid())
            throw ArgumentError("无效的地址");
        if (!QDesktopServices::openUrl(url))
            throw FileError("无法打开 " + url.toString());
        co_return;
    }
};

} // namespace

std::shared_ptr<Opener> systemOpener()
{
    return std::make_shared<SystemOpener>();
}

} // namespace dravik
