// Pictures for tests, as the bytes of a file that a user would pick or a service would store.
#pragma once

#include <QByteArray>
#include <QImage>

namespace dravik::test {

// The image written in the format ("PNG", "JPEG", ...), at the writer's own quality unless one is given.
QByteArray encoded(const QImage &image, const char *format = "PNG", int quality = -1);

// A PNG of one colour, for work that needs a real picture of a given size but not what it shows.
QByteArray plainPng(int width, int height);

} // namespace dravik::test
