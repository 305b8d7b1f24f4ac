/*
 * Checks that a request body made of byte arrays and whole files reads as one sequential stream
 * whose size is known before the first read. That size is a promise to the receiver, so a file
 * that no longer matches it has to break the read rather than shorten the body.
 */
#include "core/api/streamed_body.h"

#include "base/errors.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dravik {
namespace {

class StreamedBodyTest : public testing::Test {
protected:
    QString makeFile(const QByteArray &bytes)
    {
        QFile file(m_folder.filePath("part.bin"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

private:
    QTemporaryDir m_folder;
};

TEST_F(StreamedBodyTest, ReadsItsPiecesInOrderOnceWithTheirLengthKnownUpFront)
{
    // The size is 5 + 70,000 + 5 = 70,010 bytes. With a 4,096-byte buffer that takes at least 18
    // reads, so the loop crosses the file in many steps and passes both borders between pieces.
    StreamedBody body(
        {QByteArray("head|"), StreamedBody::WholeFile{makeFile(QByteArray(70'000, 'f'))}, QByteArray("|tail")});
    EXPECT_TRUE(body.isSequential());
    EXPECT_EQ(body.size(), 70'010);

    QByteArray read;
    char buffer[4096];
    for (qint64 got = 0; (got = body.read(buffer, sizeof buffer)) > 0;)
        read.append(buffer, got);
    EXPECT_EQ(read, "head|" + QByteArray(70'000, 'f') + "|tail");
    EXPECT_TRUE(body.atEnd());
    EXPECT_FALSE(body.reset());
}

TEST_F(StreamedBodyTest, AFileThatShrinksWhileItIsSentIsAnErrorNotAShortBody)
{
    const QString path = makeFile(QByteArray(1000, 'f'));
    StreamedBody body({StreamedBody::WholeFile{path}, QByteArray("|tail")});
    // The body took the file's length, 1,000, when it was built, so cutting the file now leaves it
    // 990 bytes short.
    QFile::resize(path, 10);

    EXPECT_EQ(body.read(2000).size(), 10);
    char rest[100];
    // The read fails here instead of going on to "|tail", which would hide the gap in the middle.
    EXPECT_EQ(body.read(rest, sizeof rest), -1);
    EXPECT_FALSE(body.atEnd());
}

TEST_F(StreamedBodyTest, AFileThatCannotBeOpenedFailsAtOnce)
{
    EXPECT_THROW(StreamedBody({StreamedBody::WholeFile{makeFile("") + ".gone"}}), FileError);
}

} // namespace
} // namespace dravik
