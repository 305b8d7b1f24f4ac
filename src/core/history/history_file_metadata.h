// The service's description of one archived file: one variant ("preview" or "original") of one version of one
// service file, with the length and digest its copy must have. The archive key names that file and its index row.
#pragma once

#include "base/record.h"

namespace dravik {

class HistoryFileMetadata : public Record {
public:
    using Record::Record;

    QString fileId() const;
    qint64 version() const;
    QString variant() const;
    qint64 size() const;
    QString sha256() const;
    // The service no longer holds the content.
    bool expired() const;
    std::optional<QString> storageLocation() const;
    // The content is held at the edge store.
    std::optional<bool> storedAtEdge() const;
};

inline const QString kPreviewVariant = "preview";
inline const QString kOriginalVariant = "original";

// Unpadded base64url of "file id|version|variant".
QString archiveKey(const QString &fileId, qint64 version, const QString &variant);

} // namespace dravik
