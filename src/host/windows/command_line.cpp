/*
 * Converts text between UTF-16 and UTF-8 in two passes: the first measures the result, the second
 * fills a string of exactly that size. Text that can't be converted gives an empty string, never a
 * partial one. The command line is split by the system, and each argument after the first goes
 * through the same conversion.
 */
#include "host/windows/command_line.h"

#include <windows.h>

#include <shellapi.h>

#include <cwchar>

namespace dravik::host {

std::string wideToUtf8(const wchar_t *text)
{
    if (!text)
        return {};
    const int length = static_cast<int>(wcsnlen(text, kLongestConvertedText));
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::string converted(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, converted.data(), size, nullptr, nullptr) == 0)
        return {};
    return converted;
}

std::wstring utf8ToWide(const std::string &text)
{
    // MultiByteToWideChar takes a length of 0 as an error, so empty text is answered here.
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (size == 0)
        return {};
    std::wstring converted(static_cast<std::size_t>(size), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, converted.data(), size) == 0)
        return {};
    return converted;
}

std::vector<std::string> readCommandLineUtf8()
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> converted;
    // An argument that can't be converted stays in the list as "", so the later ones keep their
    // positions.
    for (int index = 1; index < count; ++index)
        converted.push_back(wideToUtf8(arguments[index]));
    LocalFree(arguments);
    return converted;
}

} // namespace dravik::host
