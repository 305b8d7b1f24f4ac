/*
 * Encodes pictures in memory through a QBuffer, without touching the disk; a format that Qt cannot
 * write gives empty bytes.
 */
#include "support/pictures.h"

#include <QBuffer>

namespace dravik::test {

QByteArray encoded(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

QByteArray plainPng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return encoded(image);
}

} // namespace dravik::test
