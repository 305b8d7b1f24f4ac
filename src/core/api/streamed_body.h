// A request body that can be read only once, front to back, and whose length is known before it is sent.
//
// Qt silently sends a request again when its connection drops before the answer, unless the body can't be re-read:
// every write goes out with one of these, so a write whose answer was lost is never repeated behind our back.
#pragma once

#include <QFile>
#include <QIODevice>

#include <memory>
#include <variant>
#include <vector>

namespace dravik {

class StreamedBody : public QIODevice {
public:
    // Bytes in memory, possibly none.
    explicit StreamedBody(QByteArray bytes);
    struct WholeFile {
        QString path;
    };
    // Pieces that are read in order: bytes in memory, or the whole of a file, which is opened now and streamed.
    // Fails with a FileError when a file cannot be opened.
    using Piece = std::variant<QByteArray, WholeFile>;
    explicit StreamedBody(const QList<Piece> &pieces);
    ~StreamedBody() override;

    bool isSequential() const override { return true; }
    qint64 size() const override { return m_length; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    struct Part {
        QByteArray bytes;
        std::unique_ptr<QFile> file;
        qint64 length = 0;
    };

    std::vector<Part> m_parts;
    size_t m_current = 0;
    qint64 m_offsetInPart = 0;
    qint64 m_length = 0;
    qint64 m_read = 0;
};

} // namespace dravik
