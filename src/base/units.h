// Byte counts with their units: 8_MiB.
#pragma once

#include <QtGlobal>

namespace dravik {

constexpr qint64 operator""_KiB(unsigned long long count)
{
    return qint64(count) << 10;
}

constexpr qint64 operator""_MiB(unsigned long long count)
{
    return qint64(count) << 20;
}

constexpr qint64 operator""_GiB(unsigned long long count)
{
    return qint64(count) << 30;
}

} // namespace dravik
