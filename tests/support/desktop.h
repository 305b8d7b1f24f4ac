// Driving the throwaway desktop that a desktop test runs on, as a person at it would: the pointer and the keyboard
// through xdotool, which also finds windows.
#pragma once

#include <QStringList>

namespace dravik::test {

// What xdotool printed, trimmed; it is given at most kDesktopCommandLimitMs to end.
QString xdotool(const QStringList &arguments);

inline constexpr int kDesktopCommandLimitMs = 30'000;

} // namespace dravik::test
