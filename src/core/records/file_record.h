// A file the organization keeps, with its media facts when it is an image or a video.
#pragma once

#include "base/record.h"

namespace dravik {

class FileMedia : public Record {
public:
    using Record::Record;

    QString kind() const;
    qint64 width() const;
    qint64 height() const;
    qint64 durationMs() const;
    // The service told a duration, as it does for videos.
    bool hasDuration() const;
};

class FileRecord : public Record {
public:
    using Record::Record;

    QString id() const;
    QString name() const;
    qint64 version() const;
    std::optional<qint64> optionalVersion() const;
    qint64 size() const;
    QString mime() const;
    // A missing value counts as a file.
    bool isFolder() const;
    std::optional<QString> conversationId() const;
    // The folder the file is in.
    std::optional<QString> parentId() const;
    std::optional<FileMedia> media() const;
    // Where the service keeps the bytes.
    QString storageLocation() const;
    // The service no longer holds the bytes.
    bool expired() const;
};

// Where a file or folder goes when it is moved or copied: the files of a conversation or of the organization, and a
// folder there or the top. The object is what a copy's body carries.
class FileDestination : public Record {
public:
    using Record::Record;

    static FileDestination of(const std::optional<QString> &conversationId, const std::optional<QString> &parentId);

    std::optional<QString> conversationId() const;
    // None for the top of the scope.
    std::optional<QString> parentId() const;
};

// One version of a file, as its version list gives it.
class FileVersionRecord : public Record {
public:
    using Record::Record;

    qint64 version() const;
    // The size and the time stamp exactly as the service wrote them, for showing.
    QString sizeText() const;
    QString createdAtText() const;
};

} // namespace dravik
