// The program's command line as UTF-8, and the conversions between the system's UTF-16 and UTF-8.
#pragma once

#include <string>
#include <vector>

namespace dravik::host {

// The longest text converted, in UTF-16 units; longer text is cut there.
inline constexpr std::size_t kLongestConvertedText = 32767;

// None gives "", and so does text that isn't valid UTF-16, such as an unpaired surrogate.
std::string wideToUtf8(const wchar_t *text);
std::wstring utf8ToWide(const std::string &text);

// The arguments after the program's name, in their order.
std::vector<std::string> readCommandLineUtf8();

} // namespace dravik::host
