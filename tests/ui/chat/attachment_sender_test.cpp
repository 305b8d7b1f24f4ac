// What the chat screen sends besides its text, by real keys, clicks, pastes and drops against the stand-in: pasted
// images with the text, picked media with their captions, dropped files with their question and summary, and the
// mention candidates and drafts of the composer.

#include "chat_fixture.h"

#include "base/files.h"
#include "core/state/conversation_operations.h"
#include "support/input.h"
#include "support/pictures.h"
#include "support/screenshots.h"
#include "ui/agents/conversation_strips.h"
#include "ui/chat/attachment_sender.h"
#include "ui/chat/chat_file_drop.h"
#include "ui/chat/composer.h"
#include "ui/chat/media_message_preview.h"
#include "ui/chat/merge_selection.h"
#include "ui/chat/message_row.h"
#include "ui/kit/dialog.h"
#include "ui/kit/label.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/page.h"
#include "ui/kit/text_field.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

namespace dravik::test {
namespace {

using standin::Fault;

// Puts each path into a file URL, the form in which a drag carries local files. The https address
// dropped further down is built by hand because this helper cannot produce one.
QList<QUrl> local(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

// Each test acts on the real window through object names and events, then compares two sides: what
// the composer and sender still hold, and what domain() has stored. m_platform supplies the
// clipboard and file dialog answers, and m_clock decides when a delayed upload gets its reply. The
// lookups go through m_window, so after a test has reset it, just state(), domain() and the file
// system may be asked.
class AttachmentSenderTest : public ChatFixture {
protected:
    QString folder() const { return m_platform.root.path() + "/files"; }

    // Makes the folder on each call, which does nothing when it is there already, so tests may
    // create their files in any order. Returns the full path for a picker choice or a drop.
    QString file(const QString &name, const QByteArray &bytes) const
    {
        QDir().mkpath(folder());
        writeFile(folder() + "/" + name, bytes);
        return folder() + "/" + name;
    }

    // Searches the whole widget tree below the window and gives the first match, or null if there
    // is none of that name and type.
    template <class T = QWidget>
    T *find(const QString &name) const
    {
        return m_window->findChild<T *>(name);
    }

    // Asks for visibility relative to the window, so a widget inside a hidden parent counts as
    // hidden. A name that is not in the tree also gives false, which lets a test check that a
    // strip or overlay is gone whether it was hidden or deleted.
    bool shown(const QString &name) const
    {
        const QWidget *widget = find(name);
        return widget && widget->isVisibleTo(m_window.get());
    }

    // Checks the target first, because a mouse event sent to a disabled widget would do nothing
    // and the test would fail much later. ASSERT_TRUE leaves just this helper; the calling test
    // goes on after the reported failure.
    void click(const QString &name)
    {
        QWidget *widget = find(name);
        ASSERT_TRUE(widget && widget->isVisible() && widget->isEnabled()) << name.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        settle();
    }

    Composer &composer() const { return page().composer(); }
    AttachmentSender &sender() const { return page().attachments(); }

    void focusComposer()
    {
        composer().field().input()->setFocus();
        settle();
    }

    // An empty string stands for no notice on screen, so one comparison covers both the visibility
    // and the wording.
    QString notice() const { return m_navigator->notices().isShowing() ? m_navigator->notices().text() : QString(); }

    // Reads the kinds in stored order from domain() and not from the rows on screen, so it shows
    // what was really posted even when the page is covered.
    QStringList kinds()
    {
        QStringList kinds;
        for (const auto &message : domain().conversations().messages(page().conversation().id()))
            kinds.append(message.value("kind").toString());
        return kinds;
    }

    // Needs at least one stored message, since last() may not be called on an empty list. Wait for
    // the expected kinds() before using it.
    QJsonObject lastBody()
    {
        return domain().conversations().messages(page().conversation().id()).last().value("body").toObject();
    }

    // Counts requests and not finished uploads: a request whose answer is still held back by a
    // delay is included, which is how the tests catch a send halfway through.
    qsizetype uploads() { return server().logged("POST", "/v1/files").size(); }

    ChatFileDrop &dropTarget() const { return *find<ChatFileDrop>("chat-file-drop"); }

    // Delivers a hand-made enter event straight to the drop target, with no system drag behind it.
    // The event keeps only a pointer to the mime data, so the URLs go into m_dragged, which is
    // still there for the drop.
    void dragOver(const QList<QUrl> &urls)
    {
        m_dragged.setUrls(urls);
        QDragEnterEvent enter(dropTarget().rect().center(), Qt::CopyAction, &m_dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dropTarget(), &enter);
        settle();
    }

    // Drops whatever the last dragOver() put into m_dragged. The event is sent even if the enter
    // was turned down, so the drop target has to refuse it by its own check.
    void drop()
    {
        QDropEvent event(dropTarget().rect().center(), Qt::CopyAction, &m_dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dropTarget(), &event);
        settle();
    }

    void dropFiles(const QList<QUrl> &urls)
    {
        dragOver(urls);
        drop();
    }

    // A dialog that is closed but not yet deleted gives null, the same as one that never opened.
    Dialog *dialog(const QString &name) const
    {
        auto *found = find<Dialog>(name);
        return found && found->isVisible() ? found : nullptr;
    }

    // Goes on handling events for ten rounds after the dialog first becomes visible, so that
    // clicks and screenshots come after work its opening has queued.
    void waitForDialog(const QString &name)
    {
        waitUntil([&] { return dialog(name) != nullptr; });
        for (int turn = 0; turn < 10; ++turn)
            settle();
    }

    // Shared by dragOver() and drop(), and kept as a member because drag events do not own their
    // mime data.
    QMimeData m_dragged;
};

TEST_F(AttachmentSenderTest, PastedImagesGoOutBeforeTheTextAndWhatIsTypedMeanwhileStays)
{
    openChat();
    m_platform.clipboard->copiedImage = plainPng(30, 20);
    focusComposer();
    typeIntoFocus("看图");
    pressOnFocus(Qt::Key_V, Qt::ControlModifier);
    // The pasted image joins the pending ones asynchronously, so Return must wait for it;
    // otherwise the text could go out alone.
    waitUntil([this] { return composer().pendingImages().images().size() == 1; });
    EXPECT_TRUE(shown("pending-image-strip"));
    EXPECT_EQ(composer().text(), "看图");

    // Holds the upload's answer until m_clock moves on by one second. That leaves a fixed gap in
    // which to look at the sending state and type more text.
    server().faultRoute("POST", "/v1/files", Fault::delayBy(1s));
    pressOnFocus(Qt::Key_Return);
    waitUntil([this] { return uploads() == 1; });
    EXPECT_TRUE(sender().sending());
    EXPECT_TRUE(sender().attaching());
    EXPECT_FALSE(find("send-button")->isEnabled());
    // Typed while 看图 is still being sent. The message must carry 看图 alone and the field must end
    // with 还有 alone, so clearing the whole field after the send would lose these characters.
    typeIntoFocus("还有");
    m_clock.advance(1s);

    waitUntil([this] { return kinds().size() == 2; });
    EXPECT_EQ(kinds(), (QStringList{"image", "text"}));
    // The 30 is the width given to plainPng(30, 20), and first() is the image because it is posted
    // ahead of the text.
    EXPECT_EQ(domain().conversations().messages(m_directId).first().value("body").toObject().value("width"), 30);
    EXPECT_EQ(lastBody().value("text"), "看图");
    waitUntil([this] { return !sender().sending(); });
    EXPECT_EQ(composer().text(), "还有");
    EXPECT_TRUE(composer().pendingImages().images().isEmpty());
    EXPECT_FALSE(shown("pending-image-strip"));
}

TEST_F(AttachmentSenderTest, AFailedImageUploadKeepsTheImagesAndTheTextAndAClosedChatDeletesTheCopies)
{
    openChat();
    m_platform.clipboard->copiedImage = plainPng(8, 8);
    focusComposer();
    pressOnFocus(Qt::Key_V, Qt::ControlModifier);
    waitUntil([this] { return composer().pendingImages().images().size() == 1; });
    // The second paste waits for the first to arrive, so the count goes from 1 to 2 and each step
    // can be told apart.
    pressOnFocus(Qt::Key_V, Qt::ControlModifier);
    waitUntil([this] { return composer().pendingImages().images().size() == 2; });
    typeIntoFocus("配图");

    server().faultRoute("POST", "/v1/files", Fault::refuse());
    pressOnFocus(Qt::Key_Return);
    // Waits for the notice and for the end of sending together, as the button and the kept content
    // are checked right after.
    waitUntil([this] { return !notice().isEmpty() && !sender().sending(); });
    EXPECT_EQ(composer().pendingImages().images().size(), 2);
    EXPECT_EQ(composer().text(), "配图");
    EXPECT_TRUE(kinds().isEmpty());
    EXPECT_TRUE(find("send-button")->isEnabled());

    // The paths are copied out now because the pending images are reached through the composer,
    // which goes away with the window.
    QStringList copies;
    for (const PendingImagePtr &image : composer().pendingImages().images())
        copies.append(image->path());
    for (const QString &copy : copies)
        EXPECT_TRUE(QFile::exists(copy));
    m_window.reset();
    settle();
    for (const QString &copy : copies)
        EXPECT_FALSE(QFile::exists(copy)) << copy.toStdString();
}

TEST_F(AttachmentSenderTest, CtrlVWithoutAnImagePastesTheTextAtTheCaretAndThePanelSaysThereIsNone)
{
    openChat();
    m_platform.clipboard->copiedText = "粘贴的字";
    focusComposer();
    typeIntoFocus("ab");
    // Moves the caret from 2 to 1, between a and b, so text that was merely appended would give
    // the wrong result.
    pressOnFocus(Qt::Key_Left);
    pressOnFocus(Qt::Key_V, Qt::ControlModifier);
    waitUntil([this] { return composer().text() == "a粘贴的字b"; });
    EXPECT_EQ(state().conversationOperations().draft(m_directId), "a粘贴的字b");
    EXPECT_TRUE(notice().isEmpty());
    // Over a selection, the paste takes its place.
    pressOnFocus(Qt::Key_Left, Qt::ShiftModifier);
    // After the first paste the caret stands at 5, behind 字. Two steps left with Shift select 的字,
    // from 5 back to 3, and the single character 文 replaces them, which leaves the caret at 4.
    pressOnFocus(Qt::Key_Left, Qt::ShiftModifier);
    m_platform.clipboard->copiedText = "文";
    pressOnFocus(Qt::Key_V, Qt::ControlModifier);
    waitUntil([this] { return composer().text() == "a粘贴文b"; });
    EXPECT_EQ(composer().field().input()->textCursor().position(), 4);

    // Empties the field so that the last check can show that the panel's paste action adds no
    // text, although the clipboard still holds 文.
    composer().field().setText({});
    settle();
    click("more-button");
    click("more-paste");
    waitUntil([this] { return notice() == "剪贴板中没有图片"; });
    EXPECT_TRUE(composer().text().isEmpty());
}

TEST_F(AttachmentSenderTest, APickedPhotoOrVideoAsksForItsCaptionAndACancelledOneSendsNothing)
{
    openChat();
    m_platform.fileDialogs->choice = {file("照片.png", plainPng(64, 48))};
    click("more-button");
    click("more-image");
    waitForDialog("text-dialog");
    EXPECT_EQ(dialog("text-dialog")->title(), "图片说明");
    EXPECT_EQ(find<TextArea>("text-dialog-field")->input()->placeholderText(),
              "可留空；说明会和媒体作为同一条消息发送");
    // The picking action is already disabled while the caption question is open, so a second pick
    // cannot start beside the first.
    EXPECT_FALSE(find("more-image")->isEnabled());
    saveScreenshots(*m_window, "chat-caption-dialog");
    typeInto(find<TextArea>("text-dialog-field")->input(), "团建合影");
    click("dialog-confirm");
    waitUntil([this] { return kinds() == QStringList{"image"}; });
    EXPECT_EQ(lastBody().value("caption"), "团建合影");
    EXPECT_EQ(lastBody().value("width"), 64);
    waitUntil([this] { return !sender().attaching(); });
    // The sent picture shows in its row.
    waitUntil([this] {
        const auto previews = m_window->findChildren<MediaMessagePreview *>();
        return previews.size() == 1 && !previews.first()->picture().isNull();
    });

    // A video through the file action is still a video, and an empty caption is left out.
    m_platform.fileDialogs->choice = {file("clip.MP4", "video")};
    click("more-button");
    click("more-file");
    waitForDialog("text-dialog");
    EXPECT_EQ(dialog("text-dialog")->title(), "视频说明");
    click("dialog-confirm");
    waitUntil([this] { return kinds().size() == 2; });
    // The content is just the word "video", so the kind can come only from the file name, and the
    // upper-case suffix counts too.
    EXPECT_EQ(kinds().last(), "video");
    // Checks for the key itself: an empty caption must be absent, not stored as an empty string.
    EXPECT_FALSE(lastBody().contains("caption"));
    waitUntil([this] { return !sender().attaching(); });

    // Remembers the count reached so far, so the check after the cancel does not depend on how
    // many uploads the earlier picks made.
    const qsizetype before = uploads();
    m_platform.fileDialogs->choice = {file("b.png", plainPng(4, 4))};
    click("more-button");
    click("more-image");
    waitForDialog("text-dialog");
    click("dialog-cancel");
    waitUntil([this] { return !sender().attaching(); });
    EXPECT_EQ(uploads(), before);
    EXPECT_EQ(kinds().size(), 2);

    // A file of any other kind asks nothing.
    m_platform.fileDialogs->choice = {file("报告.pdf", "%PDF")};
    click("more-button");
    click("more-file");
    // No dialog is answered here. If one asked for a caption, the third message would not come and
    // this wait would fail.
    waitUntil([this] { return kinds().size() == 3; });
    EXPECT_EQ(kinds().last(), "file");
    EXPECT_EQ(lastBody().value("name"), "报告.pdf");
}

TEST_F(AttachmentSenderTest, AChatClosedDuringAnUploadSendsNothingAndLeavesNoConvertedCopy)
{
    openChat();
    // A BMP is converted before its upload, and the converted copy lies in a temporary folder
    // while the request runs. The test needs such a format to have a copy whose removal it can
    // check.
    QImage bitmap(32, 32, QImage::Format_RGB32);
    bitmap.fill(Qt::blue);
    QDir().mkpath(folder());
    bitmap.save(folder() + "/scan.bmp", "BMP");
    m_platform.fileDialogs->choice = {folder() + "/scan.bmp"};
    server().faultRoute("POST", "/v1/files", Fault::delayBy(1s));
    click("more-button");
    click("more-image");
    waitForDialog("text-dialog");
    click("dialog-confirm");
    waitUntil([this] { return uploads() == 1; });
    const QDir converted(m_platform.platform().folders.temporary + "/attachments/uploads");
    EXPECT_EQ(converted.entryList(QDir::Files).size(), 1);

    // Closes the chat while the answer is still held back. Only then does the clock release it, so
    // the upload finishes with no page left to post the message.
    m_window.reset();
    settle();
    m_clock.advance(1s);
    waitUntil([&] { return converted.entryList(QDir::Files).isEmpty(); });
    settle();
    EXPECT_TRUE(domain().conversations().messages(m_directId).isEmpty());
    // Just the converted copy may go; the picked file belongs to the user.
    EXPECT_TRUE(QFile::exists(folder() + "/scan.bmp"));
}

TEST_F(AttachmentSenderTest, DroppedFilesAreListedConfirmedAndSentWithASummary)
{
    openChat();
    const QString notes = file("会议纪要.txt", "纪要");
    // 3 * 1024 * 1024 / 2 is 1,572,864 bytes, or 1.5 MiB.
    const QString clip = file("clip.mp4", QByteArray(3 * 1024 * 1024 / 2, 'v'));
    const QString report = file("2026年第四季度华东区域销售数据汇总与下一年度市场拓展计划（修订版第三稿）.xlsx", "x");
    QDir().mkpath(folder() + "/相册");

    // Five entries become three files: the second notes path is dropped as a duplicate without a
    // word, and the folder 相册 is named among the rejected ones.
    dragOver(local({notes, clip, folder() + "/相册", notes, report}));
    EXPECT_TRUE(dropTarget().hovering());
    EXPECT_TRUE(shown("chat-file-drop-overlay"));
    EXPECT_EQ(find<Label>("chat-file-drop-target")->text(), "发送到：周明");
    saveScreenshots(*m_window, "chat-file-drop-overlay");
    drop();
    EXPECT_FALSE(shown("chat-file-drop-overlay"));

    waitForDialog("dropped-files-dialog");
    EXPECT_EQ(dialog("dropped-files-dialog")->title(), "发送 3 个文件");
    EXPECT_EQ(find<Label>("dropped-files-target")->text(), "发送到：周明");
    EXPECT_EQ(find<Label>("dropped-files-rejected")->text(), "以下项目未添加：\n相册：请先将文件夹压缩再发送");
    EXPECT_EQ(dialog("dropped-files-dialog")->findChildren<QWidget *>("dropped-file").size(), 3);
    EXPECT_TRUE(sender().dropping());
    saveScreenshots(*m_window, "chat-dropped-files-dialog");

    click("dialog-confirm");
    waitUntil([this] { return notice() == "已发送 3 个文件"; });
    // The order follows the drop: notes, clip, report. The clip counts as a video here too, even
    // though no caption is asked for.
    EXPECT_EQ(kinds(), (QStringList{"file", "video", "file"}));
    // The summary notice and the end of the drop are not assumed to come at the same moment, so
    // the state is waited for separately.
    waitUntil([this] { return !sender().dropping(); });
    EXPECT_FALSE(sender().attaching());
    EXPECT_FALSE(sender().dropProgress().has_value());
    EXPECT_FALSE(shown("chat-drop-progress"));
    EXPECT_EQ(dialog("text-dialog"), nullptr) << "a drop asks for no caption";
}

TEST_F(AttachmentSenderTest, TheDropQuestionInAGroupWithAnAgentSaysWhatTheAgentCanTake)
{
    const QString groupId = domain().conversations().addGroup(m_aliceId, "项目组", {m_aliceId, m_bobId, m_agentId});
    openConversation(groupId);
    // The agent must be among the loaded members before the drop, because the question's part
    // about agents depends on who is in the group. Three stands for Alice, Bob and the agent.
    waitUntil([this] { return page().messageWindow().members().size() == 3; });
    dropFiles(local({file("方案.docx", "d")}));
    waitForDialog("dropped-files-dialog");
    EXPECT_EQ(find<Label>("dropped-files-target")->text(), "发送到：项目组");
    EXPECT_NE(dialog("dropped-files-dialog")->findChild<AttachmentCapabilities *>(), nullptr);
    saveScreenshots(*m_window, "chat-dropped-files-dialog-group");
    click("dialog-cancel");
    waitUntil([this] { return !sender().dropping(); });
}

TEST_F(AttachmentSenderTest, APartlyFailedDropNamesTheFilesToDropAgain)
{
    openChat();
    // The file named .png holds plain text and fails as a picture. It comes first, so the test
    // also shows that a failure does not stop the files after it.
    dropFiles(local({file("图表.png", "not a picture"), file("notes.txt", "n")}));
    waitForDialog("dropped-files-dialog");
    click("dialog-confirm");
    // Compares only the beginning, up to the colon after the file name, and leaves the reason that
    // follows open.
    waitUntil([this] { return notice().startsWith("已发送 1 个文件，1 个失败，请重新拖入失败文件：\n图表.png："); });
    EXPECT_EQ(kinds(), QStringList{"file"});
    for (int turn = 0; turn < 10; ++turn)
        settle();
    saveScreenshots(*m_window, "chat-drop-summary");
}

TEST_F(AttachmentSenderTest, ADropWithNothingToSendSaysWhyAndACancelledOneSendsNothing)
{
    openChat();
    QDir().mkpath(folder() + "/相册");
    QDir().mkpath(folder() + "/文档");
    // With folders alone nothing is left to confirm, so the reasons go straight into a notice, one
    // line for each folder.
    dropFiles(local({folder() + "/相册", folder() + "/文档"}));
    waitUntil([this] { return !notice().isEmpty(); });
    EXPECT_EQ(notice(), "相册：请先将文件夹压缩再发送\n文档：请先将文件夹压缩再发送");
    EXPECT_EQ(dialog("dropped-files-dialog"), nullptr);
    waitUntil([this] { return !sender().dropping(); });

    dropFiles({QUrl("https://example.com/a.png")});
    // Waits for the exact words, since the notice about the folders may still be showing and would
    // satisfy a plain check for a non-empty one.
    waitUntil([this] { return notice() == "请拖入本机文件"; });
    waitUntil([this] { return !sender().dropping(); });

    // Files dragged over the text field go to the chat's drop target, not into the text.
    QWidget *field = composer().field().input()->viewport();
    m_dragged.setUrls(local({file("a.txt", "a")}));
    // dragOver() would address the drop target directly, so the events are built here and sent to
    // the viewport, the widget of a text edit that receives drags.
    QDragEnterEvent enter(field->rect().center(), Qt::CopyAction, &m_dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    EXPECT_TRUE(dropTarget().hovering());
    QDropEvent onField(field->rect().center(), Qt::CopyAction, &m_dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &onField);
    waitForDialog("dropped-files-dialog");
    EXPECT_TRUE(composer().text().isEmpty());
    click("dialog-cancel");
    waitUntil([this] { return !sender().dropping(); });
    EXPECT_FALSE(sender().attaching());
    EXPECT_EQ(uploads(), 0);
    EXPECT_TRUE(kinds().isEmpty());
}

TEST_F(AttachmentSenderTest, ADropIsIgnoredWhileOtherWorkRunsOrAnotherPageCoversTheChat)
{
    openChat();
    const QString notes = file("a.txt", "a");

    // Selecting messages to merge.
    postFromBob("合并我");
    waitUntil([this] { return !list().rows().isEmpty(); });
    auto *merge = page().findChild<MergeSelection *>();
    // Starts a merge selection from the last row, which is why the test first waits for Bob's
    // message to appear in the list.
    merge->start(list().rows().last()->data().message);
    dragOver(local({notes}));
    EXPECT_FALSE(dropTarget().hovering());
    drop();
    merge->cancel();
    EXPECT_TRUE(sender().canReceiveFiles());

    sender().setVoiceCapturing(true);
    dropFiles(local({notes}));
    sender().setVoiceCapturing(false);

    auto *cover = new Page("别的页面");
    m_navigator->push(cover);
    settle();
    dropFiles(local({notes}));
    m_navigator->pop();
    settle();
    // These checks expect nothing to happen, so there is no condition to wait for. The extra
    // rounds give a wrongly accepted drop time to show its dialog or notice.
    for (int turn = 0; turn < 10; ++turn)
        settle();

    EXPECT_EQ(dialog("dropped-files-dialog"), nullptr);
    EXPECT_FALSE(sender().dropping());
    EXPECT_TRUE(notice().isEmpty());

    // While a send runs, neither a drop nor a pick starts.
    m_platform.clipboard->copiedImage = plainPng(8, 8);
    focusComposer();
    pressOnFocus(Qt::Key_V, Qt::ControlModifier);
    waitUntil([this] { return composer().pendingImages().images().size() == 1; });
    server().faultRoute("POST", "/v1/files", Fault::delayBy(1s));
    pressOnFocus(Qt::Key_Return);
    waitUntil([this] { return uploads() == 1; });
    EXPECT_FALSE(sender().canReceiveFiles());
    dropFiles(local({notes}));
    EXPECT_FALSE(sender().dropping());
    m_platform.fileDialogs->choice = {notes};
    // Calls the sender directly, past the buttons, so the refusal has to come from pickAndSend
    // itself.
    wait(sender().pickAndSend(std::nullopt));
    EXPECT_EQ(m_platform.fileDialogs->choice, QStringList{notes}) << "no dialog opened";
    m_clock.advance(1s);
    waitUntil([this] { return !sender().sending(); });
    EXPECT_TRUE(sender().canReceiveFiles());
    // The one upload is the pasted image; neither the drop nor the pick added another.
    EXPECT_EQ(uploads(), 1);
}

TEST_F(AttachmentSenderTest, TheMentionPickerOffersTheGroupsOwnMembersAndAChoiceAfterHomeReplacesOnlyTheQuery)
{
    const QString groupId = domain().conversations().addGroup(m_bobId, "项目组", {m_aliceId, m_bobId});
    openConversation(groupId);
    waitUntil([this] { return !page().messageWindow().members().isEmpty(); });
    focusComposer();
    typeIntoFocus("请 @");
    ASSERT_TRUE(shown("mention-picker"));
    EXPECT_TRUE(shown("mention-option-" + m_bobId));
    // Looks for a missing widget and not merely a hidden one. Alice is a member but is the one
    // signed in, so she is not offered either.
    EXPECT_EQ(find("mention-option-" + m_agentId), nullptr) << "the agent is in the organization, not the group";
    EXPECT_EQ(find("mention-option-" + m_aliceId), nullptr);

    typeIntoFocus("周");
    // The text is now 请 @周 and Home puts the caret at 0, away from the query. The choice must
    // still replace @周, positions 2 to 4, with the name and a space, and leave 请 in front
    // untouched.
    pressOnFocus(Qt::Key_Home);
    click("mention-option-" + m_bobId);
    EXPECT_EQ(composer().text(), "请 @周明 ");
}

TEST_F(AttachmentSenderTest, AnEmptiedComposerLeavesNoDraftBehind)
{
    openChat();
    click("more-button");
    click("more-secret");
    typeIntoFocus("pin");
    EXPECT_TRUE(state().conversationOperations().draftIsSecret(m_directId));
    // Three presses remove the three letters of pin one at a time, so the field becomes empty by
    // typing and not by a reset.
    for (int press = 0; press < 3; ++press)
        pressOnFocus(Qt::Key_Backspace);
    EXPECT_TRUE(composer().text().isEmpty());

    // Covers the page and then destroys it, two moments at which a leftover draft could be stored
    // again. The state is read only afterwards, and the secret mark must be gone along with the
    // text.
    auto *cover = new Page("别的页面");
    m_navigator->push(cover);
    settle();
    m_window.reset();
    settle();
    EXPECT_TRUE(state().conversationOperations().draft(m_directId).isEmpty());
    EXPECT_FALSE(state().conversationOperations().draftIsSecret(m_directId));
}

} // namespace
} // namespace dravik::test
