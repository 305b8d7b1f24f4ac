// The pieces of a resumable download that need no network: what a HEAD probe said, an edge transfer session, the
// resume record beside a partial file, and the key by which a destination is reserved.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QUrl>

#include <optional>

namespace dravik {

struct DownloadProbe {
    bool rangesSupported = false;
    std::optional<qint64> length;
    std::optional<QByteArray> etag;

    // The SHA-256 that an etag of exactly 64 lower-case hex digits in quotes names.
    std::optional<QString> contentDigest() const;

    // From an answer of 200 to the HEAD request.
    static DownloadProbe fromHeaders(const std::optional<QByteArray> &contentLength,
                                     const std::optional<QByteArray> &acceptRanges,
                                     const std::optional<QByteArray> &etag);
};

// A session on an edge transfer node, valid for one conversation until it expires.
struct AttachmentSession {
    QUrl baseUrl;
    QString token;
    QDateTime expiresAt;
    qint64 minimumBytes = 0;

    // Nothing unless every field is there and sound, the address is plain https and the session is still valid.
    static std::optional<AttachmentSession> parse(const QJsonObject &answer, const QString &conversationId);
};

// "{destination}.part" and "{destination}.part.json".
QString partPath(const QString &destination);
QString resumeRecordPath(const QString &destination);

// What a partial file holds, written compactly with its keys in order.
struct DownloadResumeRecord {
    QString url;
    QByteArray etag;
    qint64 length = 0;

    QByteArray bytes() const;
    // Nothing for a record that can't be read or isn't one.
    static std::optional<DownloadResumeRecord> read(const QString &path);

    friend bool operator==(const DownloadResumeRecord &, const DownloadResumeRecord &) = default;
};

// Deletes the partial file and its record, each when it is there; failures are ignored.
void discardPartial(const QString &destination);

// The destination as one key, whatever way its path is written: absolute, clean and lower-cased.
QString destinationKey(const QString &destination);

} // namespace dravik
