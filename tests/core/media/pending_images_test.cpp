// Pasting images into the composer: what a clipboard yields, and a batch that uploads all before it sends any.

#include "core/media/clipboard_image_collector.h"
#include "core/media/pending_image_batch.h"

#include "base/async.h"
#include "base/background.h"
#include "base/errors.h"
#include "base/files.h"
#include "support/paths.h"
#include "support/pictures.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

QImage picture(int width, int height, QColor colour = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    image.setPixelColor(0, 0, Qt::yellow);
    return image;
}

// A 32-bit bitmap with an alpha mask, as a program that copies a picture may offer it.
QByteArray bitmapWithAlpha(int width, int height, const std::function<quint8(int, int)> &alpha)
{
    // The pixels start at 14 + 108 = 122. For 4 × 3 pixels they take 48 bytes, so the file size
    // written is 170. Rows of 32-bit pixels are multiples of four bytes and need no padding.
    constexpr int kFileHeader = 14;
    constexpr int kInfoHeader = 108;
    const int pixelBytes = width * height * 4;
    QByteArray bytes(kFileHeader + kInfoHeader, '\0');
    char *data = bytes.data();
    data[0] = 'B';
    data[1] = 'M';
    qToLittleEndian<quint32>(kFileHeader + kInfoHeader + pixelBytes, data + 2);
    qToLittleEndian<quint32>(kFileHeader + kInfoHeader, data + 10);
    char *info = data + kFileHeader;
    qToLittleEndian<quint32>(kInfoHeader, info);
    qToLittleEndian<qint32>(width, info + 4);
    // A negative height stores the rows from the top down, so y in the loop below is the picture's
    // own y.
    qToLittleEndian<qint32>(-height, info + 8);
    qToLittleEndian<quint16>(1, info + 12);
    qToLittleEndian<quint16>(32, info + 14);
    qToLittleEndian<quint32>(3, info + 16); // bit fields
    qToLittleEndian<quint32>(pixelBytes, info + 20);
    qToLittleEndian<quint32>(0x00FF0000, info + 40);
    qToLittleEndian<quint32>(0x0000FF00, info + 44);
    qToLittleEndian<quint32>(0x000000FF, info + 48);
    qToLittleEndian<quint32>(0xFF000000, info + 52);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha goes into the top byte, as the last of the four masks says: 200 gives
            // 0xC8336699, which reads as red 0x33, green 0x66 and blue 0x99.
            const quint32 pixel = quint32(alpha(x, y)) << 24 | 0x00336699;
            char value[4];
            qToLittleEndian(pixel, value);
            bytes.append(value, 4);
        }
    }
    return bytes;
}

// The collector reads `bitmap` and `files` through its lambdas, so a test changes the clipboard by
// assigning to them. The order of the members matters: `temporary` is made from `folder`, and the
// collector from `temporary`.
class Clipboards : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString temporary = folder.filePath("temporary");
    QStringList files;
    QByteArray bitmap;
    ClipboardImageCollector collector{[this] { return bitmap; }, [this] { return files; }, temporary};

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        writeFile(path, bytes);
        return path;
    }

    ClipboardImageResult collect() { return wait(collector.collect()); }
    QStringList copies() const { return QDir(collector.clipboardFolder()).entryList(QDir::Files); }
};

TEST_F(Clipboards, AFileAndThePictureBesideItAreOneImage)
{
    const QImage image = picture(30, 20);
    const QString file = write("shot.png", encoded(image, "png", 0));
    // The program that copied the file offers its picture too, encoded otherwise: the pixels are what match.
    bitmap = encoded(image, "png", 100);
    // Were the bytes equal, the test could not tell a comparison of pixels from one of files.
    ASSERT_NE(bitmap, readFile(file));
    // A path, the file URL of an identical twin, a web address and a text file. Just the first
    // becomes an image; the others are passed over without an error.
    files = {file, QUrl::fromLocalFile(write("twin.png", readFile(file))).toString(), "https://example.com/a.png",
             write("notes.txt", "text")};

    const ClipboardImageResult result = collect();
    EXPECT_FALSE(result.error);
    ASSERT_EQ(result.images.size(), 1);
    const PendingImage &pending = *result.images[0];
    EXPECT_EQ(pending.name(), "shot.png");
    EXPECT_EQ(pending.width(), 30);
    EXPECT_EQ(pending.height(), 20);
    // Where file and picture match, the file's own bytes are kept and not the clipboard's
    // encoding.
    EXPECT_EQ(readFile(pending.path()), readFile(file));
    EXPECT_TRUE(pending.path().startsWith(temporary + "/attachments/clipboard/"));
    EXPECT_NE(pending.id(), pending.clientMessageId());

    // Alone, the picture is an image of its own, named for the moment of the paste.
    files.clear();
    const ClipboardImageResult pasted = collect();
    ASSERT_EQ(pasted.images.size(), 1);
    EXPECT_TRUE(QRegularExpression("\\A粘贴图片-\\d{8}-\\d{6}\\.png\\z").match(pasted.images[0]->name()).hasMatch())
        << pasted.images[0]->name().toStdString();
}

TEST_F(Clipboards, CopiesGoWhenTheCollectorGoesFirst)
{
    bitmap = encoded(picture(8, 8), "png");
    auto early =
        std::make_unique<ClipboardImageCollector>([this] { return bitmap; }, [] { return QStringList(); }, temporary);
    // The task outlives the collector here: whoever still holds it gets Abandoned instead of
    // waiting without end.
    const Task<ClipboardImageResult> collecting = early->collect();
    early.reset();
    failure<Abandoned>(collecting);
    // Once the work in the background has ended and its result has come back to nobody, its copy is gone.
    detail::sharedPool().waitForDone();
    settle();
    // entryList() of a missing folder is empty too, so this check is what makes the next one mean
    // that a copy was removed.
    EXPECT_TRUE(QDir(collector.clipboardFolder()).exists());
    EXPECT_TRUE(copies().isEmpty());
}

TEST_F(Clipboards, WhatTheServiceCantTakeIsConverted)
{
    // The first holds HEIC under a .png name, so conversion has to go by the content. Its ? and :
    // each turn into an underscore.
    files = {write("holiday?:1.png", readFile(sourcePath("tests/fixtures/media/picture.heic"))),
             write("broken.heic", "not a picture at all")};
    const ClipboardImageResult result = collect();
    ASSERT_EQ(result.images.size(), 1);
    const PendingImage &converted = *result.images[0];
    EXPECT_EQ(converted.name(), "holiday__1.png");
    // The copy on disk has the converted format's suffix, while name() above still ends in .png.
    EXPECT_TRUE(converted.path().endsWith(".jpg"));
    // A converted picture carries no width, although the file itself can be measured as 40 × 20.
    EXPECT_FALSE(converted.width());
    EXPECT_EQ(QImage(converted.path()).size(), QSize(40, 20));
    // One unreadable file doesn't fail the paste: the result holds the good image and the error
    // side by side.
    EXPECT_TRUE(result.error && result.error->startsWith("“"));
    // The copies made on the way are gone; only the converted picture is left.
    EXPECT_EQ(copies(), QStringList{QFileInfo(converted.path()).fileName()});
}

TEST_F(Clipboards, ABitmapWithoutVisiblePixelsBecomesOpaque)
{
    // With alpha 0 in all 12 pixels the mask is taken as unused; otherwise the pasted picture
    // would be invisible.
    bitmap = bitmapWithAlpha(4, 3, [](int, int) { return 0; });
    const QImage clear = QImage(collect().images.value(0)->path());
    EXPECT_FALSE(clear.hasAlphaChannel());
    EXPECT_EQ(clear.pixelColor(1, 1), QColor(0x33, 0x66, 0x99));

    // A single visible pixel is enough for the mask to count, so the 11 others stay clear.
    bitmap = bitmapWithAlpha(4, 3, [](int x, int y) { return x == 2 && y == 1 ? 200 : 0; });
    const QImage kept = QImage(collect().images.value(0)->path());
    ASSERT_TRUE(kept.hasAlphaChannel());
    EXPECT_EQ(kept.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(kept.pixelColor(2, 1).alpha(), 200);

    // It has the BM signature but no usable header, so it gives the error for a picture that can't
    // be decoded and not an empty paste.
    bitmap = "BM and nothing a reader can use";
    const ClipboardImageResult broken = collect();
    EXPECT_TRUE(broken.images.isEmpty());
    EXPECT_EQ(broken.error, "剪贴板中的图片无法解码，请重新复制或先保存为文件。");
}

// A service whose uploads are answered in turn: a reply, or a failure where there is none.
struct FakeService {
    // Taken from the front, one for each upload. Both an empty optional and an exhausted list end
    // that upload with a TransportError.
    QList<std::optional<QJsonObject>> replies;
    QStringList uploaded;
    QStringList sent;
    std::function<void()> duringUpload;
};

QJsonObject fileReply(const QString &id)
{
    // The fractional width shows how sizes are read: 640.7 becomes 640, so it is cut and not
    // rounded.
    return {{"id", id}, {"version", 2}, {"media", QJsonObject{{"width", 640.7}, {"height", 480}}}};
}

// The parameters are taken by value: a coroutine keeps them in its frame, where references could
// dangle once it has been suspended.
Task<QJsonObject> uploadImage(std::shared_ptr<FakeService> service, PendingImagePtr image)
{
    // The upload can't finish within the call that starts it, which lets a test act while a send
    // is under way.
    co_await nextTurn();
    // Noted before the reply is looked at, so `uploaded` lists failed attempts as well.
    service->uploaded.append(image->name());
    // The exchange empties the hook before running it, so it acts during one upload and not in
    // later ones.
    if (service->duringUpload)
        std::exchange(service->duringUpload, {})();
    const auto reply = service->replies.isEmpty() ? std::nullopt : service->replies.takeFirst();
    if (!reply)
        throw TransportError("连接中断");
    co_return *reply;
}

Task<> sendImage(std::shared_ptr<FakeService> service, PendingImagePtr image, QJsonObject uploaded)
{
    co_await nextTurn();
    // The send step gets a flat object: width and height are lifted out of "media", and the id is
    // the one already stored in the image.
    EXPECT_EQ(uploaded, (QJsonObject{{"id", *image->fileId()}, {"version", 2}, {"width", 640}, {"height", 480}}));
    service->sent.append(image->name() + " " + image->clientMessageId());
}

class Batches : public ::testing::Test {
protected:
    QTemporaryDir folder;
    PendingImageBatch batch;
    std::shared_ptr<FakeService> service = std::make_shared<FakeService>();

    // The returned pointer keeps the image alive after the batch has let go of it, so that a test
    // can still ask for its path.
    PendingImagePtr image(const QString &name)
    {
        writeFile(folder.filePath(name), "picture");
        auto pending = std::make_shared<PendingImage>(name, folder.filePath(name));
        batch.add(pending);
        return pending;
    }

    Task<int> sendAll()
    {
        // sendAll() takes the send step first and the upload step second. Both lambdas hold their
        // own reference to the service instead of capturing the fixture.
        return batch.sendAll([service = service](PendingImagePtr image,
                                                 QJsonObject uploaded) { return sendImage(service, image, uploaded); },
                             [service = service](PendingImagePtr image) { return uploadImage(service, image); });
    }
};

TEST_F(Batches, AFailedUploadSendsNothingAndTheRetryUploadsOnlyWhatIsMissing)
{
    const PendingImagePtr first = image("a.png");
    const PendingImagePtr second = image("b.png");
    // a.png gets its reply and b.png fails. Nothing may be sent then, not even the image that is
    // already uploaded.
    service->replies = {fileReply("f-a"), std::nullopt};
    failure<TransportError>(sendAll());
    EXPECT_TRUE(service->sent.isEmpty());
    // The reply stays with the image, which is how the retry knows to skip it.
    EXPECT_EQ(first->fileId(), "f-a");
    EXPECT_EQ(first->width(), 640);
    // A failure must reset this too, or the retry would be refused as a send already running.
    EXPECT_FALSE(batch.sending());

    // One reply is enough for the retry: were a.png uploaded again, it would use this one up and
    // b.png would fail.
    service->replies = {fileReply("f-b")};
    EXPECT_EQ(wait(sendAll()), 2);
    EXPECT_EQ(service->uploaded, (QStringList{"a.png", "b.png", "b.png"}));
    EXPECT_EQ(service->sent, (QStringList{"a.png " + first->clientMessageId(), "b.png " + second->clientMessageId()}));
    EXPECT_TRUE(batch.images().isEmpty());
    EXPECT_FALSE(QFile::exists(first->path()) || QFile::exists(second->path()));
    // An empty batch is a send of 0 images, not an error.
    EXPECT_EQ(wait(sendAll()), 0);
}

TEST_F(Batches, AnImagePastedDuringASendWaitsForTheNext)
{
    const PendingImagePtr first = image("a.png");
    PendingImagePtr late;
    service->replies = {fileReply("f-a"), fileReply("f-late")};
    service->duringUpload = [&] { late = image("late.png"); };
    // The send covers the images present when it starts. late.png joins the batch during the
    // upload of a.png, so this run counts 1 and leaves it in place.
    const Task<int> sending = sendAll();
    // The second call is refused and the first goes on undisturbed.
    EXPECT_EQ(failure<StateError>(sendAll()).message(), "图片正在发送");
    EXPECT_EQ(wait(sending), 1);
    ASSERT_EQ(batch.images(), QList<PendingImagePtr>{late});
    EXPECT_TRUE(QFile::exists(late->path()));
    EXPECT_EQ(wait(sendAll()), 1);
    EXPECT_EQ(service->sent.size(), 2);
}

TEST_F(Batches, AReplyWithoutTheImagesSizeIsRefused)
{
    image("a.png");
    // Without "media" there is no size to pass on. The image stays in the batch, not marked as
    // uploaded, so it can be tried again.
    service->replies = {QJsonObject{{"id", "f-a"}, {"version", 1}}};
    EXPECT_EQ(failure<FormatError>(sendAll()).message(), "服务端未返回有效的图片信息");
    EXPECT_FALSE(batch.images()[0]->uploaded());

    const PendingImagePtr second = image("b.png");
    // With two images the valid indexes are 0 and 1; 5 is ignored.
    wait(batch.removeAt(5));
    EXPECT_EQ(batch.images().size(), 2);
    wait(batch.removeAt(1));
    EXPECT_EQ(batch.images().size(), 1);
    EXPECT_FALSE(QFile::exists(second->path()));
    wait(batch.clear());
    EXPECT_TRUE(batch.images().isEmpty());
}

} // namespace
} // namespace dravik::test
