#include "platform/system_opener.h"

#include "base/errors.h"

#include <QDir>

#include <windows.h>

#include <shellapi.h>

namespace dravik {
namespace {

// The shell starts the handler and reports only whether it could.
class SystemOpener : public SystemOpenerBase {
protected:
    void launch(const QFileInfo &target, bool folder) override
    {
        const auto native = QDir::toNativeSeparators(target.absoluteFilePath()).toStdWString();
        // A folder opens in Explorer, whatever else the user has made the folders' default handler.
        const auto *program = folder ? L"explorer.exe" : native.c_str();
        const auto *arguments = folder ? native.c_str() : nullptr;
        const auto result =
            reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", program, arguments, nullptr, SW_SHOWNORMAL));
        // Values up to 32 are the shell's errors.
        constexpr INT_PTR kLastShellError = 32;
        if (result <= kLastShellError)
            throw FileError("没有可以打开 " + target.filePath() + " 的应用");
    }
};

} // namespace

std::shared_ptr<Opener> systemOpener()
{
    return std::make_shared<SystemOpener>();
}

} // namespace dravik
