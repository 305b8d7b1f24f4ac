// What taps inside a message's body do: an attachment opens in the viewer when its record says it is a picture or
// video, else with the system's application once downloaded; a card's buttons reply through the service or open
// the file they name.
#include "chat_fixture.h"
#include "ui/chat/media_viewer.h"
#include "ui/chat/tap_area.h"
#include "ui/kit/button.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>

namespace dravik::test {
namespace {

// The service's file record and the message are set up apart from each other, so a test can make
// them disagree about what the file is.
class MessageActionsTest : public ChatFixture {
protected:
    // The message is of kind "file" every time and carries no type, so the record is what decides
    // how the attachment opens. The stored bytes contain the file id, which lets a test recognise
    // the right download.
    void postFile(const QString &fileId, const QJsonObject &record)
    {
        m_service.files().put(fileId, 1, "bytes of " + fileId.toUtf8(), record);
        domain().conversations().post(m_directId, m_bobId, "file",
                                      {{"file_id", fileId}, {"file_version", 1}, {"name", fileId}});
    }

    // Finds the row by the file id in its body and scrolls to it before tapping, since it may lie
    // outside the visible part of the list. FAIL is reached when no row matched.
    void tapName(const QString &fileId)
    {
        for (auto *row : list().rows()) {
            if (row->data().message.body().json().value("file_id") == fileId) {
                list().scrollToRow(row->messageId());
                settle();
                QTest::mouseClick(row->bubble().findChild<TapArea *>(), Qt::LeftButton);
                return;
            }
        }
        FAIL() << "no row for " << fileId.toStdString();
    }
};

TEST_F(MessageActionsTest, AnAttachmentOpensInTheViewerOrWithTheSystemByItsRecord)
{
    postFile("minutes.pdf", {{"mime", "application/pdf"}});
    postFile("clip", {{"mime", "application/octet-stream"}, {"media", QJsonObject{{"kind", "video"}}}});
    postFile("photo", {{"mime", "image/png"}});
    openChat();

    tapName("minutes.pdf");
    waitUntil([this] { return !m_platform.opener->opened.isEmpty(); });
    // The opener was given a path; reading that file shows the download had been written before it
    // was handed over.
    QFile opened(m_platform.opener->opened.last());
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), "bytes of minutes.pdf");

    // A video by its record, though the message is a file, and without a size it counts as 1 by 1.
    tapName("clip");
    waitUntil([this] { return qobject_cast<MediaViewer *>(m_navigator->topPage()) != nullptr; });
    auto *viewer = qobject_cast<MediaViewer *>(m_navigator->topPage());
    EXPECT_TRUE(viewer->reference().video());
    EXPECT_EQ(viewer->reference().body().json().value("width"), 1);
    EXPECT_EQ(viewer->reference().body().json().value("height"), 1);
    // The viewer has to go first, or the wait after the next tap would be satisfied at once by the
    // old one.
    m_navigator->pop();
    settle();

    tapName("photo");
    waitUntil([this] { return qobject_cast<MediaViewer *>(m_navigator->topPage()) != nullptr; });
    EXPECT_EQ(qobject_cast<MediaViewer *>(m_navigator->topPage())->reference().kind(), "image");
    // Still the one call for the PDF, so neither the video nor the picture was also passed to the
    // system.
    EXPECT_EQ(m_platform.opener->opened.size(), 1);
}

TEST_F(MessageActionsTest, ACardRepliesThroughTheServiceOrOpensTheFileItNames)
{
    m_service.files().put("report", 1, "report bytes", {{"mime", "application/pdf"}, {"name", "report.pdf"}});
    // One action of each kind. For the reply, value is the text that is sent; for the file, it is
    // the id under which the service holds the report.
    const QJsonArray actions{
        QJsonObject{{"id", "confirm"}, {"label", "确认收到"}, {"kind", "reply"}, {"value", "确认收到：周会"}},
        QJsonObject{{"id", "file"}, {"label", "查看附件"}, {"kind", "open_file"}, {"value", "report"}}};
    domain().conversations().post(m_directId, m_bobId, "card",
                                  {{"version", 1}, {"title", "周会"}, {"text", "请确认"}, {"actions", actions}});
    openChat();
    MessageRow *card = list().rows().last();
    Button *confirm = nullptr;
    Button *file = nullptr;
    // Told apart by their labels; if either is missing, the ASSERT below stops the test before a
    // null button is clicked.
    for (auto *button : card->bubble().findChildren<Button *>()) {
        if (button->label() == "确认收到")
            confirm = button;
        if (button->label() == "查看附件")
            file = button;
    }
    ASSERT_TRUE(confirm && file);

    QTest::mouseClick(confirm, Qt::LeftButton);
    waitUntil([this] { return rowTexts().contains("确认收到：周会"); });
    const auto sent = server().logged("POST", "/v1/conversations/" + m_directId.toUtf8() + "/card-actions");
    // One click makes one request. It names the action by its id and carries no copy of the card's
    // body.
    ASSERT_EQ(sent.size(), 1);
    const auto body = QJsonDocument::fromJson(sent.first().body).object();
    EXPECT_EQ(body.value("action_id"), "confirm");
    EXPECT_FALSE(body.contains("source_body"));

    QTest::mouseClick(file, Qt::LeftButton);
    waitUntil([this] { return !m_platform.opener->opened.isEmpty(); });
    QFile opened(m_platform.opener->opened.last());
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    // The card has no attachment of its own, so these bytes must have been fetched through the id
    // in the action's value.
    EXPECT_EQ(opened.readAll(), "report bytes");
}

} // namespace
} // namespace dravik::test
