// A pasted image waiting in the composer to go out with the next send. It owns a private copy of the picture, and
// carries the client message id that every attempt to send it uses.
#pragma once

#include "base/task.h"

#include <QString>

#include <memory>
#include <optional>

namespace dravik {

class PendingImage {
public:
    PendingImage(QString name, QString path, std::optional<int> width = std::nullopt,
                 std::optional<int> height = std::nullopt);

    // Keys the image's thumbnail and remove button.
    const QString &id() const { return m_id; }
    const QString &clientMessageId() const { return m_clientMessageId; }
    const QString &path() const { return m_path; }
    // Shown, and sent as the message's "name".
    const QString &name() const { return m_name; }
    std::optional<int> width() const { return m_width; }
    std::optional<int> height() const { return m_height; }
    const std::optional<QString> &fileId() const { return m_fileId; }
    std::optional<qint64> fileVersion() const { return m_fileVersion; }
    bool uploaded() const { return m_fileId && m_fileVersion; }
    // After the upload the service's file and its size count.
    void setUploaded(QString fileId, qint64 version, int width, int height);

    // Deletes the copy; never fails.
    Task<> dispose();

private:
    QString m_id;
    QString m_clientMessageId;
    QString m_path;
    QString m_name;
    std::optional<int> m_width;
    std::optional<int> m_height;
    std::optional<QString> m_fileId;
    std::optional<qint64> m_fileVersion;
};

using PendingImagePtr = std::shared_ptr<PendingImage>;

} // namespace dravik
