#include "../history/history_fixture.h"

#include "core/media/archive_originals.h"

namespace dravik::test {
namespace {

class ArchiveOriginals : public HistoryFixture {
protected:
    ArchiveOriginals() { device.files->setOriginalDownloader(resumableOriginals(device.api)); }

    Device &device = addDevice();
};

TEST_F(ArchiveOriginals, AnOriginalComesThroughTheResumableDownloadAndStopsWithTheArchive)
{
    const QByteArray original(5_MiB, 'o');
    service.history().addFile("f1", 1, "original", original);
    service.files().put("f1", 1, original);
    const QString archived = wait(device.files->obtain("f1", 1, "original"));
    QFile file(archived);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), original);
    EXPECT_EQ(service.server().logged("GET", "/v1/files/f1/content").size(), 2);

    service.history().addFile("f2", 1, "original", original);
    service.files().put("f2", 1, original);
    service.files().holdBackFrom(1_MiB);
    const auto held = device.files->obtain("f2", 1, "original");
    waitUntil([&] { return service.server().logged("GET", "/v1/files/f2/content").size() == 1; });
    device.files->stop();
    EXPECT_THROW(wait(held), Cancelled);
}

} // namespace
} // namespace dravik::test
