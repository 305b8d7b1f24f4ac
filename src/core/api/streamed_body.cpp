/*
 * Joins byte arrays and whole files into one sequential device. The constructor opens the files
 * and adds up the lengths; readData then walks the parts by index and offset, so a file's content
 * is read only as it is asked for.
 */
#include "core/api/streamed_body.h"

#include "base/files.h"

namespace dravik {

StreamedBody::StreamedBody(QByteArray bytes)
    : StreamedBody(QList<Piece>{std::move(bytes)})
{
}

StreamedBody::StreamedBody(const QList<Piece> &pieces)
{
    for (const Piece &piece : pieces) {
        Part part;
        if (const auto *bytes = std::get_if<QByteArray>(&piece)) {
            part.bytes = *bytes;
            part.length = bytes->size();
        } else {
            part.file = std::make_unique<QFile>(std::get<WholeFile>(piece).path);
            openFile(*part.file, QIODevice::ReadOnly);
            part.length = part.file->size();
        }
        m_length += part.length;
        m_parts.push_back(std::move(part));
    }
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

StreamedBody::~StreamedBody() = default;

qint64 StreamedBody::bytesAvailable() const
{
    // Bytes that QIODevice holds in its own buffer, after a peek for example, have already passed
    // through readData, so they are added back.
    return m_length - m_read + QIODevice::bytesAvailable();
}

bool StreamedBody::atEnd() const
{
    return m_read >= m_length && QIODevice::bytesAvailable() == 0;
}

qint64 StreamedBody::readData(char *data, qint64 maxSize)
{
    qint64 copied = 0;
    while (copied < maxSize && m_current < m_parts.size()) {
        Part &part = m_parts[m_current];
        // With parts of 3 and 5 bytes and a maxSize of 4, the first round takes 3 and moves on;
        // the second takes min(1, 5) = 1 and leaves the offset at 1.
        const qint64 wanted = std::min(maxSize - copied, part.length - m_offsetInPart);
        qint64 got = wanted;
        if (part.file) {
            got = part.file->read(data + copied, wanted);
            // A file that shrank while it was sent can't give the length that was promised.
            if (got <= 0 && wanted > 0) {
                setErrorString(part.file->errorString());
                return copied > 0 ? copied : -1;
            }
        } else {
            memcpy(data + copied, part.bytes.constData() + m_offsetInPart, size_t(wanted));
        }
        copied += got;
        m_offsetInPart += got;
        // An empty part of bytes meets this at once, 0 >= 0, so the loop passes it. A finished
        // file is closed here, before the body itself goes.
        if (m_offsetInPart >= part.length) {
            part.file.reset();
            ++m_current;
            m_offsetInPart = 0;
        }
    }
    m_read += copied;
    return copied;
}

} // namespace dravik
