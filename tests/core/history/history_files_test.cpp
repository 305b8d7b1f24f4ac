// The media archive against the stand-in over real TLS, with the real store and archive folder on disk.

#include "core/sync/api_sync_service.h"
#include "core/sync/event_sync.h"
#include "history_fixture.h"

#include <QFileInfo>

namespace dravik::test {
namespace {

using standin::DomainRefusal;

const QByteArray kPreview = "\xFF\xD8\xFF preview bytes";

// A download that ends only when it is cancelled.
Task<> cancelledWhenAsked(Task<> cancelled)
{
    // The task is taken by value, so the coroutine keeps its own copy while it is suspended and
    // doesn't depend on the caller's.
    co_await cancelled;
    throw Cancelled();
}

class HistoryArchive : public HistoryFixture {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with a device whose
    // archive is empty. The base class is complete by now, which is why addDevice() and the
    // service can be used in these initialisers.
    Device &device = addDevice();
    standin::HistoryRelay &relay = service.history();

    // A missing cursor reads as "none", so a test can tell that no pass has stored a position yet.
    QString previewCursor() { return wait(device.store->metadata("preview_cursor")).value_or("none"); }
    // Gives the path to look for in the server's log, not a number of requests.
    QByteArray previewRequests(const QString &fileId) { return "/v1/files/" + fileId.toUtf8() + "/preview"; }
};

TEST_F(HistoryArchive, PrefetchesEachPreviewOnceAndMovesPastEveryEvent)
{
    relay.addFile("f1", 1, kPreviewVariant, kPreview);
    relay.addFile("f2", 3, kPreviewVariant, "video frame");
    const QJsonObject entry{{"kind", "image"}, {"body", media("f1")}};
    // Both entries of the merged forward name f1, as does the first message. That makes three
    // mentions for what must be a single request.
    const QJsonObject forward{{"merged_forward", QJsonObject{{"version", 1}, {"entries", QJsonArray{entry, entry}}}}};
    wait(device.store->persistPage(
        {created(1, message(1, "image", media("f1"))), created(2, message(2, "text")),
         created(3, message(3, "card", forward)), created(4, message(4, "video", media("f2", 3))),
         created(5, message(5, "image", media("gone"))), created(6, message(6, "image", media("f3", 0)))},
        6));

    wait(device.files->archivePreviews());

    EXPECT_EQ(readAll(device.files->cached("f1", 1, kPreviewVariant).value()), kPreview);
    EXPECT_EQ(readAll(device.files->cached("f2", 3, kPreviewVariant).value()), "video frame");
    EXPECT_EQ(requests(previewRequests("f1")), 1);
    // A preview the service doesn't have is passed over; a version below 1 names nothing.
    EXPECT_EQ(requests(previewRequests("gone")), 0);
    // This is the request for the file's metadata, which comes before that for the preview. With
    // version 0 not even this one is made.
    EXPECT_EQ(requests("/v1/history/files/f3"), 0);
    // The cursor ends at the last event, whether an event had a preview, had no media or named a
    // file that can't be had.
    EXPECT_EQ(previewCursor(), "6");
    EXPECT_FALSE(QFileInfo::exists(device.files->fileFor("f1", 1, kPreviewVariant) + ".incoming"));
}

// The names on disk and the index rows outlive the program, so their form is fixed.
TEST_F(HistoryArchive, NamesEachFileByItsKeyInTheFolderBesideTheDatabase)
{
    EXPECT_EQ(archiveKey("f1", 2, "preview"), "ZjF8MnxwcmV2aWV3");
    relay.addFile("f1", 2, kPreviewVariant, kPreview);
    const QString path = wait(device.files->obtain("f1", 2, kPreviewVariant));
    EXPECT_EQ(path, device.store->path() + ".media/ZjF8MnxwcmV2aWV3");
    // The index row is kept in the store's metadata under the same key as the file's name, with
    // the hash and size that later checks compare against.
    const auto row = json::parseObject(wait(device.store->metadata("archive:ZjF8MnxwcmV2aWV3")).value().toUtf8());
    EXPECT_EQ(HistoryFileMetadata(row).sha256(), sha256Hex(kPreview));
    EXPECT_EQ(HistoryFileMetadata(row).size(), kPreview.size());
}

TEST_F(HistoryArchive, ScansStoredEventsInBatchesUpToTheLast)
{
    relay.addFile("late", 1, kPreviewVariant, kPreview);
    QList<EventRecord> events;
    // Only event 1150 of 1200 has an image, so a pass that ends before the last events would miss
    // it.
    for (qint64 id = 1; id <= 1200; ++id)
        events.append(created(id, id == 1150 ? message(id, "image", media("late")) : message(id)));
    wait(device.store->persistPage(events, 1200));

    wait(device.files->archivePreviews());

    EXPECT_EQ(previewCursor(), "1200");
    EXPECT_TRUE(device.files->cached("late", 1, kPreviewVariant));
    // The next pass finds nothing new.
    wait(device.files->archivePreviews());
    EXPECT_EQ(requests(previewRequests("late")), 1);
}

// A preview that can never be had is skipped, or one bad file would stop event sync for good; what may pass fails
// the pass and keeps its position.
TEST_F(HistoryArchive, SkipsPreviewsThatCanNeverBeHadAndFailsOnThoseThatMayPass)
{
    struct Case {
        int status;
        bool skipped;
    };
    const Case cases[] = {{400, true},  {403, true},  {404, true},  {410, true},  {413, true},
                          {401, false}, {408, false}, {429, false}, {500, false}, {503, false}};
    qint64 id = 0;
    for (const auto &[status, skipped] : cases) {
        SCOPED_TRACE(status);
        const QString fileId = QString("f%1").arg(status);
        relay.addFile(fileId, 1, kPreviewVariant, kPreview);
        ++id;
        // Each round adds one event and expects the cursor to stand just before it. That holds
        // because the rounds for failing statuses also end with a pass that succeeds.
        wait(device.store->persistPage({created(id, message(id, "image", media(fileId)))}, id));
        // Only the next request is refused, so a second pass over the same event gets the preview.
        service.refuseNext("GET", "/files/{file}/preview", DomainRefusal(status, "refused", "不行"));
        const auto pass = device.files->archivePreviews();
        if (skipped) {
            wait(pass);
            EXPECT_EQ(previewCursor(), QString::number(id));
        } else {
            EXPECT_EQ(failure<ApiException>(pass).status(), status);
            // If the very first event fails, no position has been stored. This matters only when a
            // failing status comes first in the table.
            EXPECT_EQ(previewCursor(), id == 1 ? "none" : QString::number(id - 1));
            // The next pass starts at the same event and gets it.
            wait(device.files->archivePreviews());
            EXPECT_TRUE(device.files->cached(fileId, 1, kPreviewVariant));
        }
    }
}

TEST_F(HistoryArchive, SkipsPreviewsTooLargeOrFailingTheirCheckAndRecordsNothingOfThem)
{
    // The metadata disagrees with the file in one point each: a size one byte too large, the hash
    // of other content, and another variant than the one asked for. The fourth is marked as
    // expired.
    relay.addFile("short", 1, kPreviewVariant, kPreview, {{"size", kPreview.size() + 1}});
    relay.addFile("other", 1, kPreviewVariant, kPreview, {{"sha256", sha256Hex("something else")}});
    relay.addFile("renamed", 1, kPreviewVariant, kPreview, {{"variant", "original"}});
    relay.addFile("expired", 1, kPreviewVariant, kPreview, {{"expired", true}});
    wait(device.store->persistPage(
        {created(1, message(1, "image", media("short"))), created(2, message(2, "image", media("other"))),
         created(3, message(3, "image", media("renamed"))), created(4, message(4, "image", media("expired")))},
        4));

    wait(device.files->archivePreviews());

    EXPECT_EQ(previewCursor(), "4");
    for (const QString fileId : {"short", "other", "renamed", "expired"}) {
        EXPECT_FALSE(device.files->contains(fileId, 1, kPreviewVariant)) << fileId.toStdString();
        EXPECT_FALSE(QFileInfo::exists(device.files->fileFor(fileId, 1, kPreviewVariant) + ".incoming"));
    }
    // The same files make a direct request fail with a reason, while the pass above went on
    // without an error.
    EXPECT_EQ(failure<FormatError>(device.files->obtain("renamed", 1, kPreviewVariant)).message(),
              HistoryFiles::kCheckFailedText);
    EXPECT_EQ(failure<StateError>(device.files->obtain("expired", 1, kPreviewVariant)).message(),
              HistoryFiles::kExpiredText);
}

TEST_F(HistoryArchive, ObtainSharesOneFetchAndFetchesAgainWhatLeftTheDisk)
{
    relay.addFile("f1", 2, kPreviewVariant, kPreview);
    const auto first = device.files->obtain("f1", 2, kPreviewVariant);
    // Asked for before the first is waited for, so it has to join the fetch under way; both end
    // with the same path and one request.
    const auto second = device.files->obtain("f1", 2, kPreviewVariant);
    EXPECT_EQ(wait(first), wait(second));
    EXPECT_EQ(requests(previewRequests("f1")), 1);

    // A restart reads the index back.
    device.files->stop();
    // The new object has the same store and folder but nothing in memory, so it can know the file
    // only from the stored index.
    device.files = makeFiles(device);
    EXPECT_TRUE(device.files->cached("f1", 2, kPreviewVariant));

    // A file of the wrong length, or none at all, is missing; the index alone still knows it.
    const QString path = device.files->fileFor("f1", 2, kPreviewVariant);
    // The index still has the full length, so a file of 3 bytes no longer agrees with it.
    // contains() looks at the index alone; cached() looks at the file too, so only its answer
    // means that the file can be read.
    QFile(path).resize(3);
    EXPECT_FALSE(device.files->cached("f1", 2, kPreviewVariant));
    QFile::remove(path);
    EXPECT_TRUE(device.files->contains("f1", 2, kPreviewVariant));
    EXPECT_FALSE(device.files->cached("f1", 2, kPreviewVariant));
    EXPECT_EQ(readAll(wait(device.files->obtain("f1", 2, kPreviewVariant))), kPreview);
    EXPECT_EQ(requests(previewRequests("f1")), 2);
}

TEST_F(HistoryArchive, StopFailsAWaitingFetchAtOnceAndEveryLaterCheck)
{
    relay.addFile("f1", 1, kPreviewVariant, kPreview);
    // The metadata request never gets an answer, so nothing but stop() can end the fetch.
    service.server().faultRoute("GET", "/v1/history/files/{file}", standin::Fault::stall());
    const auto fetch = device.files->obtain("f1", 1, kPreviewVariant);
    waitUntil([&] { return requests("/v1/history/files/f1") == 1; });

    device.files->stop();

    EXPECT_EQ(failure<StateError>(fetch).message(), HistoryFiles::kStoppedText);
    EXPECT_EQ(failure<StateError>(device.files->archivePreviews()).message(), HistoryFiles::kStoppedText);
    // cached() returns its result directly and not as a task, so it throws in the call itself.
    EXPECT_THROW(device.files->cached("f1", 1, kPreviewVariant), StateError);
}

TEST_F(HistoryArchive, ASessionNoLongerCurrentRecordsNothing)
{
    relay.addFile("f1", 1, kPreviewVariant, kPreview);
    // The delay leaves a gap between the request and its answer, in which the session can change.
    service.server().faultRoute("GET", "/v1/files/{file}/preview", standin::Fault::delayBy(1s));
    const auto fetch = device.files->obtain("f1", 1, kPreviewVariant);
    waitUntil([&] { return requests(previewRequests("f1")) == 1; });
    // Nothing calls stop() here. The fetch itself has to notice, after the answer has come, that
    // its session is over, and it fails with the same text as after a stop.
    device.current = false;
    clock.advance(1s);
    EXPECT_EQ(failure<StateError>(fetch).message(), HistoryFiles::kStoppedText);
    // Current again, so the next check shows what was recorded and not the state of the session.
    device.current = true;
    EXPECT_FALSE(device.files->contains("f1", 1, kPreviewVariant));
}

// Originals come through the download that the caller gives, into the temporary file, and are verified there.
TEST_F(HistoryArchive, ObtainsAnOriginalThroughTheDownloadAndCancelsItOnStop)
{
    const QByteArray original(70000, 'o');
    relay.addFile("f1", 1, kOriginalVariant, original, {{"storage_location", "tokyo"}});
    relay.addFile("f2", 1, kOriginalVariant, original);
    QList<OriginalDownload> asked;
    std::optional<Task<>> held;
    // Stands in for the caller's download. The first file is written at once to the destination
    // given; the second is held open until its cancellation task ends, and a copy of that task
    // lets the test watch it.
    device.files->setOriginalDownloader([&](OriginalDownload download) -> Task<> {
        asked.append(download);
        if (download.fileId == "f2") {
            held = download.cancelled;
            return cancelledWhenAsked(download.cancelled);
        }
        QFile file(download.destination);
        file.open(QIODevice::WriteOnly);
        file.write(original);
        return ready();
    });

    EXPECT_EQ(readAll(wait(device.files->obtain("f1", 1, kOriginalVariant, {.conversationId = "c1"}))), original);
    ASSERT_EQ(asked.size(), 1);
    // The caller gave no hint for f1, so this comes from the storage location in its metadata. For
    // f2 below, the caller's own option sets it.
    EXPECT_TRUE(asked[0].storedAtEdge);
    EXPECT_EQ(asked[0].attachmentSize, original.size());
    EXPECT_EQ(asked[0].conversationId, "c1");
    EXPECT_EQ(asked[0].destination, device.files->fileFor("f1", 1, kOriginalVariant) + ".incoming");

    const auto second = device.files->obtain("f2", 1, kOriginalVariant, {.storedAtEdge = true});
    // The download has been asked for by then, so the second entry of asked exists.
    waitUntil([&] { return held.has_value(); });
    EXPECT_TRUE(asked[1].storedAtEdge);
    EXPECT_FALSE(held->done());
    // Stopping completes the cancellation task. The download then throws Cancelled, and this
    // reaches whoever waits for the file, unlike a stalled preview fetch, which fails with a
    // StateError.
    device.files->stop();
    EXPECT_THROW(wait(second), Cancelled);
}

// Event sync waits for the archive before it acknowledges, and a preview the service refuses for good doesn't hold it.
TEST_F(HistoryArchive, EventSyncArchivesPreviewsBeforeItAcknowledges)
{
    // Only f1 is known to the service; the second event names a file it doesn't have, which must
    // not keep the acknowledgement from being sent.
    relay.addFile("f1", 1, kPreviewVariant, kPreview);
    service.domain().events().append(memberId, "message.created", message(1, "image", media("f1")), QString("c1"));
    service.domain().events().append(memberId, "message.created", message(2, "image", media("f2")), QString("c1"));
    EventSync sync(std::make_shared<ApiSyncService>(device.api), device.store, systemWebSocket, {}, {});
    sync.setArchivePrefetch(device.files->prefetchHook());

    wait(sync.catchUp());

    EXPECT_TRUE(device.files->cached("f1", 1, kPreviewVariant));
    const auto acknowledged = service.server().logged("POST", "/v1/events/ack");
    // One acknowledgement covers both events.
    ASSERT_EQ(acknowledged.size(), 1);
    const auto &log = service.server().log();
    const auto previewAt =
        std::find_if(log.begin(), log.end(), [](const auto &r) { return r.rawPath == "/v1/files/f1/preview"; });
    const auto ackAt =
        std::find_if(log.begin(), log.end(), [](const auto &r) { return r.rawPath == "/v1/events/ack"; });
    // The log is in order of arrival, so the positions show which request came first. If the
    // preview had never been requested, its position would be the end of the log and the
    // comparison would fail.
    EXPECT_LT(previewAt - log.begin(), ackAt - log.begin());
    wait(sync.stop());
}

} // namespace
} // namespace dravik::test
