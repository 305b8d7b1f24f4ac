// Sending picked, dropped, pasted and recorded files into a conversation against the stand-in: what each path puts
// into its message, the size limit, captions, the checks of a drop, and work whose conversation went away.

#include "../state/session_fixture.h"

#include "base/files.h"
#include "core/chat/attachment_sending.h"
#include "core/media/media_format_exception.h"
#include "core/media/pending_image.h"
#include "support/pictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

namespace dravik::test {
namespace {

// Gives each test a signed-in state whose lists are loaded, a folder for the files to send, and a
// sender bound to one direct conversation. Results are read on the service's side, from the logged
// requests and the stored messages.
class AttachmentSendingTest : public SessionFixture {
protected:
    AttachmentSendingTest()
    {
        // The order matters: signing in needs an initialized state, and a snapshot of access is
        // current only for a conversation the state lists, so the tests begin once the lists are
        // there.
        wait(state->initialize());
        signIn(*state);
        waitUntil([this] { return state->listsLoaded(); });
        // Opening a file for writing doesn't create its folder, so this has to exist before file()
        // or sparse() runs.
        QDir().mkpath(folder());
    }

    QString folder() const { return platform.root.path() + "/picked"; }

    QString file(const QString &name, const QByteArray &bytes) const
    {
        const QString path = folder() + "/" + name;
        writeFile(path, bytes);
        return path;
    }

    // Of the length, without writing it.
    QString sparse(const QString &name, qint64 size) const
    {
        QFile out(folder() + "/" + name);
        out.open(QIODevice::WriteOnly);
        out.resize(size);
        return out.fileName();
    }

    // Takes a new snapshot at each call. After raiseAccessVersion a new one is current again, so a
    // test that needs a stale one has to take it before the raise and hold on to it.
    MediaAccess access() const { return MediaAccess(*state, directId); }

    // The bodies of the messages posted, as the client wrote them, keys in their order.
    QStringList postedBodies()
    {
        QStringList bodies;
        for (const auto &request : server().logged("POST", "/v1/conversations/" + directId.toUtf8() + "/messages")) {
            // Cut from the raw text, because a parsed QJsonObject would lose the order of the
            // keys. The marker is 7 characters long, so the value starts at at + 7, and chopped(1)
            // takes off the closing brace of the request. This holds only while "body" is the last
            // key.
            const qsizetype at = request.body.indexOf("\"body\":");
            bodies.append(QString::fromUtf8(request.body.mid(at + 7).chopped(1)));
        }
        return bodies;
    }

    QStringList postedKinds()
    {
        QStringList kinds;
        // Read from the messages the service stored, so a kind shows here only once its post was
        // accepted.
        for (const auto &message : domain().conversations().messages(directId))
            kinds.append(message.value("kind").toString());
        return kinds;
    }

    // Counts requests, not successes: an upload the service refuses is counted too.
    qsizetype uploads() { return requests("POST", "/files"); }

    // A queued message goes out with the flush that follows a running one, after its send returned.
    void waitForPosts(qsizetype count)
    {
        // Waits for at least this many, so it returns as soon as the count is reached. A test that
        // also rules out extra messages compares the whole list afterwards.
        waitUntil([&] { return domain().conversations().messages(directId).size() >= count; });
    }

    // Has to stay above sending: members are initialized in the order of their declaration, and
    // sending takes a reference to *state. Destruction runs the other way, so the sender goes
    // before its state.
    StatePointer state = newState();
    AttachmentSending sending{*state, directId};
};

TEST_F(AttachmentSendingTest, EachKindOfFileGoesOutWithItsBodyInOrder)
{
    const QString caption = "说明";
    // The question for a caption has three answers: a text, an empty text for no caption, and an
    // optional without a value for cancelling the send.
    const auto answer = [caption](QString) { return ready(std::optional<QString>(caption)); };

    // Each send is awaited before the next begins, which fixes the order of the uploads and with
    // it the ids file-1 to file-4 expected below.
    EXPECT_TRUE(wait(sending.sendAttachment(file("a.txt", "hello"), access(), std::nullopt, answer)));
    EXPECT_TRUE(wait(sending.sendAttachment(file("p.png", plainPng(40, 30)), access(), std::nullopt, answer)));
    // An empty function means nobody is asked, and the clip goes without a caption. The file holds
    // only the word "video", so the size and duration expected for it below can't come from its
    // content.
    EXPECT_TRUE(wait(sending.sendAttachment(file("clip.mp4", "video"), access(), std::nullopt, {})));
    // A picture chosen through the file action still goes as an image; an empty caption is left out.
    const auto empty = [](QString) { return ready(std::optional<QString>(QString())); };
    EXPECT_TRUE(wait(sending.sendAttachment(file("q.PNG", plainPng(8, 8)), access(), std::nullopt, empty)));

    waitForPosts(4);
    EXPECT_EQ(postedKinds(), (QStringList{"file", "image", "video", "image"}));
    // Compared as text, so the order of the keys counts as well. The text file was sent with the
    // same answer as the first picture but carries no caption, and the picture's 40 by 30 is the
    // size it was drawn with.
    EXPECT_EQ(postedBodies(),
              (QStringList{
                  R"({"file_id":"file-1","name":"a.txt","file_version":1})",
                  R"({"file_id":"file-2","name":"p.png","file_version":1,"width":40,"height":30,"caption":"说明"})",
                  R"({"file_id":"file-3","name":"clip.mp4","file_version":1,"width":1280,"height":720,)"
                  R"("duration_ms":1000})",
                  R"({"file_id":"file-4","name":"q.PNG","file_version":1,"width":8,"height":8})",
              }));
    // Each under a client id of its own.
    QSet<QString> ids;
    // The set folds equal ids together, so a size of 4 means that no two messages share one.
    for (const auto &message : domain().conversations().messages(directId))
        ids.insert(message.value("client_message_id").toString());
    EXPECT_EQ(ids.size(), 4);
}

TEST_F(AttachmentSendingTest, AFileOfExactlyTheLimitIsSentAndOneByteMoreIsRefusedBeforeAnyUpload)
{
    // The smallest size that is refused; the limit itself still passes further down.
    const QString over = sparse("over.bin", kSentFileLimitBytes + 1);
    EXPECT_EQ(failure<MediaFormatException>(sending.sendAttachment(over, access(), std::nullopt, {})).message(),
              "文件不能超过 100 MiB");
    // Has to be checked before the second file is sent, since that one does upload.
    EXPECT_EQ(uploads(), 0);

    const QString limit = sparse("limit.bin", kSentFileLimitBytes);
    EXPECT_TRUE(wait(sending.sendAttachment(limit, access(), std::nullopt, {})));
    waitForPosts(1);
    EXPECT_EQ(postedKinds(), QStringList{"file"});
}

TEST_F(AttachmentSendingTest, ACancelledCaptionOrALostConversationSendsAndUploadsNothing)
{
    const QString picture = file("p.png", plainPng(4, 4));
    // An optional without a value cancels, unlike one that holds an empty string, which sends
    // without a caption.
    const auto cancel = [](QString) { return ready(std::optional<QString>()); };
    // Cancelling is a normal outcome: the result is false and nothing is thrown.
    EXPECT_FALSE(wait(sending.sendAttachment(picture, access(), std::nullopt, cancel)));

    // The conversation changes while the caption is asked.
    const auto change = [this](QString kind) {
        EXPECT_EQ(kind, "image");
        // The snapshot was handed over before the question was asked, so it is stale by the time
        // the answer arrives. The answer is a real caption, so the false result can only come from
        // the lost access, not from a cancel.
        state->raiseAccessVersion(directId);
        return ready(std::optional<QString>("x"));
    };
    EXPECT_FALSE(wait(sending.sendAttachment(picture, access(), std::nullopt, change)));
    // Covers both attempts: access is looked at again after the caption and before the upload
    // starts.
    EXPECT_EQ(uploads(), 0);
    EXPECT_TRUE(domain().conversations().messages(directId).isEmpty());
}

TEST_F(AttachmentSendingTest, AnUploadWhoseConversationChangedMeanwhileQueuesNothing)
{
    // The delay runs on the test's clock, so the upload stays open until the clock is advanced
    // below.
    server().faultRoute("POST", "/v1/files", standin::Fault::delayBy(2s));
    const auto sent = sending.sendAttachment(file("a.txt", "hello"), access(), std::nullopt, {});
    // The request must have reached the service before access is raised. Otherwise the send could
    // stop ahead of its upload, which is a different case from the one tested here.
    waitForRequests("POST", "/files");
    state->raiseAccessVersion(directId);
    clock.advance(2s);
    EXPECT_FALSE(wait(sent));
    // Posts can leave after a send has returned, so looking for none straight away would prove
    // little.
    settle();
    EXPECT_TRUE(postedBodies().isEmpty());
}

TEST_F(AttachmentSendingTest, APhotoThatCannotBeReadOrMadeIsRefusedWithWhatToDo)
{
    // Named as a picture, holding none.
    const auto broken = sending.sendAttachment(file("x.png", "not a picture"), access(), std::nullopt, {});
    EXPECT_TRUE(failure<MediaFormatException>(broken).message().contains("x.png"));
    // A bitmap goes as a JPEG made for it, which is deleted also when the upload fails.
    QImage bitmap(16, 16, QImage::Format_RGB32);
    bitmap.fill(Qt::red);
    const QString bmp = folder() + "/b.bmp";
    bitmap.save(bmp, "BMP");
    // Set only now, so that the broken picture above failed on its own content and not on a
    // refused upload.
    server().faultRoute("POST", "/v1/files", standin::Fault::refuse());
    EXPECT_THROW(wait(sending.sendAttachment(bmp, access(), std::nullopt, {})), TransportError);
    // The one upload is the refused bitmap; x.png was turned down before it reached the service.
    // The name looked for below starts with the bitmap's own stem, "b", followed by a dash.
    EXPECT_EQ(uploads(), 1);
    // The event connection's requests may come after the upload's.
    EXPECT_TRUE(server().logged("POST", "/v1/files").last().body.contains("filename=\"b-"));
    EXPECT_TRUE(QDir(platform.platform().folders.temporary + "/attachments/uploads").isEmpty());
    EXPECT_TRUE(postedBodies().isEmpty());
}

TEST_F(AttachmentSendingTest, ADropIsSortedIntoFilesToSendAndLinesForWhatIsRefused)
{
    const QString text = file("notes.txt", "abc");
    // One byte over the limit and exactly the limit, to pin down both sides of the boundary.
    const QString big = sparse("big.iso", kSentFileLimitBytes + 1);
    const QString exact = sparse("exact.bin", kSentFileLimitBytes);
    QDir().mkpath(folder() + "/相册");
    // The link points at a file that is itself accepted, so its refusal is about being a link and
    // not about what it leads to.
    QFile::link(text, folder() + "/link.txt");

    // Nine paths go in: two are accepted, four are refused with a line each, and three vanish
    // without a word. Those three are the empty path, the repeated notes.txt, and NOTES.TXT, which
    // counts as the same file because the comparison ignores case.
    const auto check = wait(sending.checkDroppedPaths({text, "", folder() + "/NOTES.TXT", big, folder() + "/相册",
                                                       exact, folder() + "/link.txt", folder() + "/gone.txt", text},
                                                      access()));
    // The result has no value when access is stale, as the last check shows, so the test stops
    // here before reading through it.
    ASSERT_TRUE(check);
    ASSERT_EQ(check->accepted.size(), 2);
    EXPECT_EQ(check->accepted[0].path, text);
    EXPECT_EQ(check->accepted[0].name, "notes.txt");
    EXPECT_EQ(check->accepted[0].size, 3);
    EXPECT_EQ(check->accepted[1].size, kSentFileLimitBytes);
    // The lines keep the order of the drop. A folder gets advice of its own, while a link and a
    // missing file share the same words.
    EXPECT_EQ(check->rejected, (QStringList{"big.iso：超过 100 MiB", "相册：请先将文件夹压缩再发送",
                                            "link.txt：无法读取此文件", "gone.txt：无法读取此文件"}));

    // Names split at either kind of slash.
    const auto windows = wait(sending.checkDroppedPaths({"C:\\Users\\x\\report.docx"}, access()));
    EXPECT_EQ(windows->rejected, QStringList{"report.docx：无法读取此文件"});

    // Taken before the raise, because access() called afterwards would give a current snapshot.
    const MediaAccess before = access();
    state->raiseAccessVersion(directId);
    EXPECT_FALSE(wait(sending.checkDroppedPaths({text}, before)).has_value());
}

TEST_F(AttachmentSendingTest, DroppedFilesGoOutByTheirEndingsAndAFailureDoesNotStopTheRest)
{
    // Built by hand with path, name and size, in the form checkDroppedPaths returns. The second is
    // named as a picture but holds text, so it fails between two files that can be sent.
    QList<DroppedChatFile> files{{file("clip.mp4", "v"), "clip.mp4", 1},
                                 {file("bad.png", "no picture"), "bad.png", 10},
                                 {file("notes.md", "# hi"), "notes.md", 4}};
    QStringList progress;
    const auto outcome = wait(sending.sendDroppedFiles(
        files, access(), [&](int k, int n, QString name) { progress.append(dropProgressText(k, n, name)); }));

    // The count starts at 1 and includes the file that fails, so the total stays 3 throughout.
    EXPECT_EQ(progress,
              (QStringList{"正在发送文件 1/3：clip.mp4", "正在发送文件 2/3：bad.png", "正在发送文件 3/3：notes.md"}));
    EXPECT_EQ(outcome.sent, 2);
    ASSERT_EQ(outcome.failures.size(), 1);
    // The name appears twice, at the head of the line and again in quotes within the reason. Only
    // this start is compared.
    EXPECT_TRUE(outcome.failures[0].startsWith("bad.png：“bad.png”"));
    waitForPosts(2);
    EXPECT_EQ(postedKinds(), (QStringList{"video", "file"}));
    // The failure lines follow the summary on lines of their own; without failures the summary
    // ends after the count.
    EXPECT_EQ(dropSummary(outcome), "已发送 2 个文件，1 个失败，请重新拖入失败文件：\n" + outcome.failures[0]);
    EXPECT_EQ(dropSummary({.sent = 3}), "已发送 3 个文件");
}

TEST_F(AttachmentSendingTest, SizesReadInKibibytesBelowOneMebibyte)
{
    // The unit is chosen from the bytes before rounding: 1,048,575 is one byte short of a
    // mebibyte, so it stays in KiB and rounds up to 1024.0. 5,452,595 / 1,048,576 is just under
    // 5.2 and rounds to it.
    const QList<std::pair<qint64, QString>> cases{
        {0, "0.0 KiB"}, {1536, "1.5 KiB"}, {1'048'575, "1024.0 KiB"}, {1'048'576, "1.0 MiB"}, {5'452'595, "5.2 MiB"}};
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(droppedFileSizeText(bytes), text) << bytes;
}

TEST_F(AttachmentSendingTest, PastedImagesGoOutUnderTheirOwnIdsAndAFailedUploadKeepsThemAll)
{
    PendingImageBatch batch;
    batch.add(std::make_shared<PendingImage>("一.png", file("one.png", plainPng(10, 20))));
    batch.add(std::make_shared<PendingImage>("二.png", file("two.png", plainPng(30, 40))));
    // Noted before the first attempt, to show at the end that the retry sends under the same id.
    const QString firstId = batch.images()[0]->clientMessageId();

    // The second upload fails: nothing is sent, and the first keeps its upload.
    int uploadsSeen = 0;
    // Wraps the real upload, which the closure holds as its own. The throw comes before the call
    // to upload, so the second image makes no request in the first attempt.
    const auto counting = [&, upload = sending.pendingImageUpload(access())](PendingImagePtr image) {
        if (++uploadsSeen == 2)
            throw FileError("断了");
        return upload(image);
    };
    EXPECT_THROW(wait(batch.sendAll(sending.pendingImageSend(access()), counting)), FileError);
    // A failure takes no image out of the batch, not even the one already uploaded, so the user
    // can simply send again.
    EXPECT_EQ(batch.images().size(), 2);
    EXPECT_TRUE(batch.images()[0]->uploaded());
    EXPECT_TRUE(postedBodies().isEmpty());

    EXPECT_EQ(wait(batch.sendAll(sending.pendingImageSend(access()), sending.pendingImageUpload(access()))), 2);
    // One upload from the first attempt and one for the second image in the retry. Had the first
    // image been uploaded again, this would be 3.
    EXPECT_EQ(uploads(), 2);
    waitForPosts(2);
    // Pasted images put their name last, after the sizes, unlike the bodies that sendAttachment
    // writes.
    EXPECT_EQ(postedBodies(), (QStringList{R"({"file_id":"file-1","file_version":1,"width":10,"height":20,)"
                                           R"("name":"一.png"})",
                                           R"({"file_id":"file-2","file_version":1,"width":30,"height":40,)"
                                           R"("name":"二.png"})"}));
    EXPECT_EQ(domain().conversations().messages(directId).first().value("client_message_id"), firstId);
    EXPECT_TRUE(batch.images().isEmpty());
}

TEST_F(AttachmentSendingTest, PastedImagesOfAConversationThatChangedStopWithWhatHappened)
{
    PendingImageBatch batch;
    batch.add(std::make_shared<PendingImage>("a.png", file("a.png", plainPng(4, 4))));
    batch.add(std::make_shared<PendingImage>("b.png", file("b.png", plainPng(4, 4))));
    server().faultRoute("POST", "/v1/files", standin::Fault::delayBy(1s));
    // Both snapshots are taken here, before the raise, so both functions turn stale together.
    const auto upload = batch.sendAll(sending.pendingImageSend(access()), sending.pendingImageUpload(access()));
    // The first upload has to be on its way when access is raised; the clock then lets its reply
    // through to a conversation that has changed.
    waitForRequests("POST", "/files");
    state->raiseAccessVersion(directId);
    clock.advance(1s);
    EXPECT_EQ(failure<MediaFormatException>(upload).message(), "会话已切换，已停止上传。");
    // Both images stay in the batch, as after a failed upload.
    EXPECT_EQ(batch.images().size(), 2);

    // Without this the next upload would wait for a clock that nobody advances.
    server().clearFaults();
    PendingImageBatch uploaded;
    uploaded.add(std::make_shared<PendingImage>("c.png", file("c.png", plainPng(4, 4))));
    // Current when taken, because the raise above is already past. Both functions share it, so one
    // raise ends both.
    const MediaAccess stale = access();
    const auto sendFn = sending.pendingImageSend(stale);
    const auto uploadFn = sending.pendingImageUpload(stale);
    // Raises access between the finished upload and the send. The upload passes its check and the
    // send function is the one that stops, with wording of its own.
    const auto staleOnSend = [&](PendingImagePtr image, QJsonObject reply) {
        state->raiseAccessVersion(directId);
        return sendFn(image, reply);
    };
    EXPECT_EQ(failure<MediaFormatException>(uploaded.sendAll(staleOnSend, uploadFn)).message(),
              "会话已切换，已停止发送。");
    EXPECT_TRUE(postedBodies().isEmpty());
}

TEST_F(AttachmentSendingTest, AVoiceClipGoesOutWithItsWholeMillisecondsUnlessCancelledDuringItsUpload)
{
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    // The clip is really encoded, so the test can't run where the tool is missing.
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    const QString clip = folder() + "/voice.m4a";
    QProcess make;
    make.start(ffmpeg, {"-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-c:a", "aac",
                        "-b:a", "128k", "-ar", "44100", "-ac", "2", clip});
    ASSERT_TRUE(make.waitForFinished(60'000));
    // The exit code means something only once the process has finished, hence the wait before it.
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    using std::chrono::microseconds;
    // 1,999,600 microseconds are 1999.6 ms, and the body carries 1999: the fraction is cut off,
    // not rounded.
    wait(sending.sendVoice({.path = clip, .duration = microseconds(1'999'600), .isCancelled = [] { return false; }}));
    waitForPosts(1);
    EXPECT_EQ(postedBodies(), QStringList{R"({"file_id":"file-1","file_version":1,"duration_ms":1999})"});
    // Sent as it was recorded, with no media kind.
    const auto upload = server().logged("POST", "/v1/files").first();
    EXPECT_FALSE(upload.body.contains("media_kind"));

    bool cancelled = false;
    server().faultRoute("POST", "/v1/files", standin::Fault::delayBy(1s));
    // The flag is captured by reference, so setting it below is seen by the send already under
    // way. It therefore has to outlive that send.
    const auto late = sending.sendVoice({.path = clip, .duration = 3s, .isCancelled = [&] { return cancelled; }});
    // Waits for the second upload in the log, since the first clip's is still there and would
    // satisfy a wait for one.
    waitForRequests("POST", "/files", 2);
    cancelled = true;
    clock.advance(1s);
    // A cancelled clip ends quietly, without an exception.
    wait(late);
    // Still only the first clip's message.
    EXPECT_EQ(postedBodies().size(), 1);

    server().clearFaults();
    server().faultRoute("POST", "/v1/files", standin::Fault::refuse());
    // A failed upload does throw, unlike a cancelled one, so the caller can tell the two apart.
    EXPECT_THROW(wait(sending.sendVoice({.path = clip, .duration = 2s, .isCancelled = [] { return false; }})),
                 TransportError);
}

} // namespace
} // namespace dravik::test
