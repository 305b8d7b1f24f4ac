/*
 * Gives a pasted image two separate ids, takes in the result of its upload and deletes the private
 * copy.
 */
#include "core/media/pending_image.h"

#include "base/async.h"
#include "base/ids.h"

#include <QFile>

namespace dravik {

PendingImage::PendingImage(QString name, QString path, std::optional<int> width, std::optional<int> height)
    : m_id(newUuid())
    , m_clientMessageId(newUuid())
    , m_path(std::move(path))
    , m_name(std::move(name))
    , m_width(width)
    , m_height(height)
{
}

void PendingImage::setUploaded(QString fileId, qint64 version, int width, int height)
{
    // File id and version are set together, which is what makes uploaded() true.
    m_fileId = std::move(fileId);
    m_fileVersion = version;
    m_width = width;
    m_height = height;
}

Task<> PendingImage::dispose()
{
    // The result is ignored, so a copy that is already gone is no error.
    QFile::remove(m_path);
    return ready();
}

} // namespace dravik
