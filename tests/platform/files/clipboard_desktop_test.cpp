// The desktop's clipboard as another program fills it: a picture becomes one pending image, and of a list of
// copied addresses only the local files count.

#include "core/media/clipboard_image_collector.h"
#include "platform/clipboard.h"

#include "base/files.h"
#include "support/pictures.h"
#include "support/wait.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

// Another program that owns the clipboard until someone else takes it.
class ClipboardOwner {
public:
    ClipboardOwner(const QString &type, const QByteArray &content)
    {
        m_process.start("xclip", {"-quiet", "-selection", "clipboard", "-target", type});
        EXPECT_TRUE(m_process.waitForStarted());
        m_process.write(content);
        m_process.closeWriteChannel();
    }

    ~ClipboardOwner()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

TEST(SystemClipboard, APictureFromAnotherProgramBecomesOnePendingImage)
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(QColor(12, 166, 107));
    const QByteArray bytes = encoded(image);
    const auto clipboard = systemClipboard();
    const ClipboardOwner owner("image/png", bytes);
    waitUntil([&] { return !clipboard->image().isEmpty(); });
    EXPECT_EQ(clipboard->image(), bytes);

    QTemporaryDir temporary;
    ClipboardImageCollector collector(clipboard, temporary.path());
    const ClipboardImageResult result = wait(collector.collect());
    EXPECT_FALSE(result.error);
    ASSERT_EQ(result.images.size(), 1);
    EXPECT_EQ(result.images[0]->width(), 48);
    EXPECT_EQ(QImage(result.images[0]->path()).pixelColor(5, 5), QColor(12, 166, 107));
    EXPECT_TRUE(result.images[0]->name().startsWith("粘贴图片-"));
}

TEST(SystemClipboard, CopiedFilesAreTheLocalOnes)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("照片 1.png");
    writeFile(path, encoded(QImage(4, 4, QImage::Format_RGB32)));
    const auto clipboard = systemClipboard();
    const QByteArray list = QUrl::fromLocalFile(path).toEncoded() + "\r\nhttps://example.com/b.png\r\n";
    std::optional<ClipboardOwner> owner(std::in_place, "text/uri-list", list);
    waitUntil([&] { return !clipboard->files().isEmpty(); });
    EXPECT_EQ(clipboard->files(), QStringList{path});
    EXPECT_TRUE(clipboard->image().isEmpty());

    // Once the program is gone its clipboard is too.
    owner.reset();
    waitUntil([&] { return clipboard->files().isEmpty(); });
}

} // namespace
} // namespace dravik::test
