/*
 * Exercises the files page and its folder picker together with the service's rules for who may see
 * and change an entry. A test usually puts entries straight into the service's tree, opens the
 * page, acts through its menus and then compares three things: the rows shown, the request bodies
 * sent and the tree itself. Entries added after openPage() stay unseen until the page lists again.
 * Rules that the interface gives no way to break are checked by calling the API of the same
 * session. Overlapping requests are arranged with a delay on the manual clock, so their order does
 * not depend on timing.
 */
#include "files_fixture.h"

#include "core/media/attachment_downloads.h"
#include "support/service/file_tree.h"
#include "ui/files/folder_picker.h"
#include "ui/kit/banner.h"
#include "ui/kit/button.h"
#include "ui/kit/choice_field.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/menu.h"
#include "ui/kit/tile.h"
#include "ui/kit/tile_list.h"

#include <QAbstractButton>
#include <QFile>
#include <QTest>

namespace dravik::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class FilesPageTest : public FilesFixture {};

TEST_F(FilesPageTest, ListsFoldersFirstByCodeUnitsWithTheirDetails)
{
    tree().addFile("b", QByteArray(1536, 'x'));
    tree().addFolder("Z");
    const auto a = tree().addFile("A", QByteArray(2048, 'x'));
    tree().addVersion(a, QByteArray(2048, 'y'));
    tree().addVersion(a, QByteArray(2048, 'z'));
    tree().addFolder("a");
    openPage();

    // By code units "Z" (90) sorts before "a" (97), where an order that ignores case would swap
    // them. The files follow only after both folders.
    EXPECT_EQ(rowTitles(), QStringList({"Z", "a", "A", "b"}));
    // Sizes are in units of 1024 bytes, so 1536 gives 1.5. Two versions added to the first one
    // make v3.
    EXPECT_EQ(rowDetails(), QStringList({"文件夹", "文件夹", "2.0 KB · v3", "1.5 KB · v1"}));
    EXPECT_FALSE(m_page->findChild<EmptyState *>("filesEmpty")->isVisible());
    // A record without a size is shown as zero, not left out.
    EXPECT_EQ(entryDetail(FileRecord(QJsonObject{{"version", 4}})), "0.0 KB · v4");
}

TEST_F(FilesPageTest, AnEmptyFolderShowsThePlaceholder)
{
    openPage();
    EXPECT_THAT(rowTitles(), IsEmpty());
    auto *empty = m_page->findChild<EmptyState *>("filesEmpty");
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->title(), "团队文件，都在这里");
}

TEST_F(FilesPageTest, AnotherOrganizationsFilesAreNeitherListedNorReached)
{
    const auto other = m_service.domain().directory().addOrganization("别家公司", "other");
    const auto theirs = tree().addFolder("别家资料");
    // Entries put straight into the tree belong to no organization at first, and this hands over
    // all there are so far. The contract added next is therefore not affected and is listed.
    tree().giveUnownedTo(other);
    tree().addFile("合同.pdf", "pdf");
    openPage();
    waitUntil([this] { return !m_page->isBusy(); });
    EXPECT_EQ(rowTitles(), QStringList({"合同.pdf"}));

    const auto api = state().api();
    // An entry of another organization answers 404, as if it did not exist. A closed conversation
    // in the same organization answers 403, as the next test shows.
    EXPECT_EQ(failure<ApiException>(api->request("DELETE", ApiPath("files") / theirs)).status(), 404);
    const auto report = tree().addFile("报告.pdf", "pdf");
    // Hands over the report and the contract from above as well, which is why neither is in the
    // listing at the end.
    tree().giveUnownedTo(other);
    EXPECT_EQ(failure<ApiException>(api->get(ApiPath("files") / report)).status(), 404);
    EXPECT_EQ(failure<ApiException>(api->get(ApiPath("files") / report / "versions")).status(), 404);
    EXPECT_EQ(failure<ApiException>(state().attachments().download(FileRecord({{"id", report}}))).status(), 404);
    EXPECT_EQ(
        failure<ApiException>(api->get(ApiPath("history/files") / report, {{"version", "1"}, {"variant", "original"}}))
            .status(),
        404);
    // The place is refused as well as the entry: a folder of the other organization cannot be
    // named as the parent of a new one.
    EXPECT_EQ(failure<ApiException>(
                  api->request("POST", ApiPath("files/folders"), OrderedJson{{"name", "新"}, {"parent_id", theirs}}))
                  .status(),
              404);
    // What this organization makes is its own, so it stays when everything unowned goes to the other one.
    wait(api->request("POST", ApiPath("files/folders"), OrderedJson{{"name", "新"}}));
    tree().giveUnownedTo(other);
    wait(m_page->load());
    EXPECT_EQ(rowTitles(), QStringList({"新"}));
}

TEST_F(FilesPageTest, AConversationsFilesAreRefusedToWhoIsNotInIt)
{
    auto &directory = m_service.domain().directory();
    // Carol needs no password because she never signs in. All requests here are made as Alice,
    // whose admin role does not open the conversation to her.
    const auto carolId =
        directory.addMember({.organizationId = m_organizationId, .username = "carol", .displayName = "陈静"});
    const auto closed = m_service.domain().conversations().addGroup(carolId, "董事会", {carolId});
    const auto secret = tree().addFile("机密.pdf", "pdf", {.conversationId = closed, .parentId = {}});
    const auto own = tree().addFile("合同.pdf", "pdf");

    openPage({.conversationId = closed, .parentId = {}, .title = "会话文件", .embedded = false});
    waitUntil([this] { return !m_page->isBusy(); });
    EXPECT_EQ(m_page->findChild<Banner *>("filesBanner")->text(), "不在此会话中");
    EXPECT_THAT(rowTitles(), IsEmpty());

    // Nor can the entries be reached by id, or anything put into the conversation.
    const auto api = state().api();
    EXPECT_EQ(failure<ApiException>(api->request("DELETE", ApiPath("files") / secret)).status(), 403);
    // The file itself is Alice's to read, so it is the destination that is refused. The names
    // checked next show that nothing was added there.
    EXPECT_EQ(failure<ApiException>(
                  api->request("POST", ApiPath("files") / own / "copy", OrderedJson{{"conversation_id", closed}}))
                  .status(),
              403);
    EXPECT_EQ(tree().names({.conversationId = closed, .parentId = {}}), QStringList({"机密.pdf"}));
    EXPECT_EQ(failure<ApiException>(api->get(ApiPath("files") / secret)).status(), 403);
    EXPECT_EQ(failure<ApiException>(api->get(ApiPath("files") / secret / "versions")).status(), 403);
    EXPECT_EQ(failure<ApiException>(state().attachments().download(FileRecord({{"id", secret}}))).status(), 403);

    // Forwarded to a conversation the reader is in, the attachment keeps its id and can be read there.
    auto &conversations = m_service.domain().conversations();
    const auto direct = conversations.addDirect(carolId, m_aliceId);
    // The message refers to the file by its id and version; no copy is made.
    conversations.post(direct, carolId, "file", {{"file_id", secret}, {"file_version", 1}, {"name", "机密.pdf"}});
    // The same request was answered with 403 a few lines above. The direct chat is what opens the
    // file now, although its record still names the closed conversation.
    const auto record = wait(api->get(ApiPath("files") / secret));
    EXPECT_EQ(record["name"], "机密.pdf");
    EXPECT_EQ(record["conversation_id"], closed);
    QFile copy(wait(state().attachments().download(FileRecord({{"id", secret}}))));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "pdf");
}

TEST_F(FilesPageTest, NoEntryGoesIntoItselfOrIntoAnotherPlacesFolder)
{
    const auto outer = tree().addFolder("外层");
    const auto inner = tree().addFolder("内层", {.conversationId = {}, .parentId = outer});
    const auto theirs = tree().addFolder("群资料", {.conversationId = m_groupId, .parentId = {}});
    const auto file = tree().addFile("文件.txt", "x");
    const auto api = state().api();
    // Runs a request that has to fail and gives its HTTP status.
    const auto refused = [](const Task<QJsonObject> &request) { return failure<ApiException>(request).status(); };

    // A folder moved or copied below itself would hang from nothing, or copy itself without end.
    EXPECT_EQ(refused(api->request("PATCH", ApiPath("files") / outer, OrderedJson{{"parent_id", inner}})), 400);
    EXPECT_EQ(refused(api->request("POST", ApiPath("files") / outer / "copy", OrderedJson{{"parent_id", inner}})), 400);
    // A move stays in its conversation, so a folder of another place is no parent.
    EXPECT_EQ(refused(api->request("PATCH", ApiPath("files") / file, OrderedJson{{"parent_id", theirs}})), 400);
    // A refused change applies none of its parts.
    EXPECT_EQ(
        refused(api->request("PATCH", ApiPath("files") / file, OrderedJson{{"name", "新名.txt"}, {"parent_id", file}})),
        400);
    EXPECT_EQ(tree().names({}), QStringList({"外层", "文件.txt"}));
    EXPECT_EQ(tree().names({.conversationId = {}, .parentId = outer}), QStringList({"内层"}));
}

TEST_F(FilesPageTest, AFailedListingKeepsTheEntriesAndRetryClearsTheBanner)
{
    tree().addFile("报告.pdf", "pdf");
    openPage();
    // Refuses one listing only. It is set after openPage(), so that it meets the reload and not
    // the first listing, and the retry later goes through.
    m_service.refuseNext("GET", "/files", standin::DomainRefusal(503, "unavailable", "服务暂不可用"));
    wait(m_page->load());
    auto *banner = m_page->findChild<Banner *>("filesBanner");
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->text(), "服务暂不可用");
    EXPECT_EQ(rowTitles(), QStringList({"报告.pdf"}));

    // Added between the failure and the retry, so the new row proves that the list was fetched
    // again and the banner not merely hidden.
    tree().addFolder("新");
    clickWidgetAt(banner->action());
    waitUntil([this] { return !m_page->isBusy(); });
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(rowTitles(), QStringList({"新", "报告.pdf"}));
}

TEST_F(FilesPageTest, OnlyTheLatestListingApplies)
{
    openPage();
    // The first listing is held back; the second is answered at once, with a failure.
    m_service.server().faultRoute("GET", "/v1/files", standin::Fault::delayBy(5s));
    auto stale = m_page->load();
    // The first listing came from openPage(), so the second one in the log is the load just
    // started. It has to be at the server before the faults are cleared, or it would not be held.
    waitUntil([this] { return m_service.server().logged("GET", "/v1/files").size() == 2; });
    m_service.server().clearFaults();
    m_service.refuseNext("GET", "/files", standin::DomainRefusal(503, "unavailable", "服务暂不可用"));
    wait(m_page->load());
    // The latest listing has ended, but the page stays busy until the older one has ended too.
    EXPECT_TRUE(m_page->isBusy());
    // Added while the first answer is still out, so that it would show up as a row if that answer
    // were applied after all.
    tree().addFile("迟到.txt", "1");
    m_clock.advance(5s);
    wait(stale);
    EXPECT_FALSE(m_page->isBusy());
    // The outcome of the later listing stands, even though it was a failure and the older one
    // succeeded after it.
    EXPECT_EQ(m_page->errorText(), "服务暂不可用");
    EXPECT_THAT(rowTitles(), IsEmpty());
}

TEST_F(FilesPageTest, BusyDisablesTheHeaderButtons)
{
    openPage();
    m_service.server().faultRoute("GET", "/v1/files", standin::Fault::delayBy(5s));
    // The task is kept so that it can be waited for once the clock has moved.
    auto load = m_page->load();
    // The first listing is the one from openPage(); the second is held by the delay, so the page
    // is surely busy during the checks.
    waitUntil([this] { return m_service.server().logged("GET", "/v1/files").size() == 2; });
    EXPECT_FALSE(m_page->findChild<QWidget *>("newFolder")->isEnabled());
    EXPECT_FALSE(m_page->findChild<QWidget *>("uploadFile")->isEnabled());
    EXPECT_TRUE(m_page->findChild<QWidget *>("filesProgress")->isVisible());
    m_clock.advance(5s);
    wait(load);
    EXPECT_TRUE(m_page->findChild<QWidget *>("newFolder")->isEnabled());
    EXPECT_FALSE(m_page->findChild<QWidget *>("filesProgress")->isVisible());
}

TEST_F(FilesPageTest, CreatesAFolderInThePagesPlace)
{
    const auto parent = tree().addFolder("资料", {.conversationId = m_groupId, .parentId = {}});
    openPage({.conversationId = m_groupId, .parentId = parent, .title = "资料", .embedded = false});
    clickNamed("newFolder");
    // The blanks around the name are on purpose: the request body below has to carry it without
    // them.
    type("  设计稿 ");
    clickButton("确定");
    waitUntil([this] { return rowTitles() == QStringList({"设计稿"}); });
    // Exactly one request, with both the conversation and the parent folder of the page, so the
    // folder does not land in the organization's root.
    EXPECT_THAT(bodies("POST", "/files/folders"),
                ElementsAre(QJsonObject{{"name", "设计稿"}, {"conversation_id", m_groupId}, {"parent_id", parent}}));
}

TEST_F(FilesPageTest, RowMenusOfferTheirValuesEachWithAnIcon)
{
    tree().addFolder("目录");
    tree().addFile("说明.txt", "x");
    openPage();
    // Compares the open menu and closes it again, because the next click needs the page to be on
    // top.
    const auto expectMenu = [this](const QStringList &texts) {
        EXPECT_EQ(menuTexts(), texts);
        auto *menu = qobject_cast<Menu *>(navigator().top());
        ASSERT_NE(menu, nullptr);
        for (const auto &item : menu->items())
            EXPECT_FALSE(item.icon.isNull()) << item.text.toStdString();
        navigator().closeTop();
        settle();
    };

    clickRowMenu("目录");
    expectMenu({"重命名", "移动到", "删除"});
    clickRow("目录", Qt::RightButton);
    // A right click offers less than the button at the row's end: moving a folder is possible only
    // from the latter.
    expectMenu({"重命名", "删除"});
    clickRowMenu("说明.txt");
    expectMenu({"重命名", "移动到", "添加到组织 / 群文件", "另存为…", "上传新版本", "版本记录", "删除"});
    clickRow("说明.txt", Qt::RightButton);
    expectMenu({"打开", "另存为…", "重命名", "删除"});
}

TEST_F(FilesPageTest, RenamesAndABlankNameSendsNothing)
{
    const auto id = tree().addFile("草稿.txt", "x");
    openPage();
    // Taken after the page has opened, so any reload caused by the cancelled rename would raise
    // the count.
    const auto listings = requestCount("GET", "/files");
    clickRowMenu("草稿.txt");
    chooseMenu("重命名");
    clearField();
    type("   ");
    clickButton("确定");
    // Lets a mistaken request reach the server before the counts are compared.
    settle();
    EXPECT_EQ(requestCount("PATCH", "/files/" + id), 0);
    EXPECT_EQ(requestCount("GET", "/files"), listings) << "a cancelled rename changes nothing to reload";

    clickRowMenu("草稿.txt");
    chooseMenu("重命名");
    clearField();
    type("定稿.txt");
    clickButton("确定");
    waitUntil([this] { return rowTitles() == QStringList({"定稿.txt"}); });
    // Read from the service's tree and then through the API, since the row alone could come from
    // the page's own idea of the name.
    EXPECT_EQ(tree().entry(id)->value("name"), "定稿.txt");
    EXPECT_EQ(wait(state().api()->get(ApiPath("files") / id))["name"], "定稿.txt");
}

TEST_F(FilesPageTest, DeletesOnlyWhenConfirmed)
{
    const auto id = tree().addFile("旧.txt", "x");
    openPage();
    clickRowMenu("旧.txt");
    chooseMenu("删除");
    clickButton("取消");
    EXPECT_EQ(requestCount("DELETE", "/files/" + id), 0);

    // The second try starts from the right-click menu, so both ways to the question are covered.
    clickRow("旧.txt", Qt::RightButton);
    chooseMenu("删除");
    // The menu has closed by now and the dialog is on top, so this finds the dialog's button
    // although its label equals the menu entry.
    clickButton("删除");
    waitUntil([this] { return rowTitles().isEmpty(); });
    EXPECT_FALSE(tree().entry(id));
    EXPECT_EQ(failure<ApiException>(state().api()->get(ApiPath("files") / id)).status(), 404);
}

TEST_F(FilesPageTest, MovingAFolderNeverOffersItselfAndTheRootSendsNull)
{
    const auto parent = tree().addFolder("项目");
    const auto moved = tree().addFolder("草图", {.conversationId = {}, .parentId = parent});
    tree().addFolder("其他", {.conversationId = {}, .parentId = parent});
    openPage({.conversationId = {}, .parentId = parent, .title = "项目", .embedded = false});

    clickRowMenu("草图");
    chooseMenu("移动到");
    auto *picker = qobject_cast<FolderPicker *>(navigator().topPage());
    ASSERT_NE(picker, nullptr);
    // The picker starts at the root, not in the page's folder, and the one row there is the parent
    // folder.
    waitUntil([picker] { return picker->findChild<TileList *>("folderList")->model()->rowCount() == 1; });
    // Into the parent, then beside the moved folder: it is not there.
    clickWidgetAt(picker->findChild<TileList *>("folderList")->viewport(), QPoint(20, 20));
    // Both places show a single row, so the count alone could still be that of the root. The title
    // tells that the picker has entered the folder.
    waitUntil([picker] { return picker->findChild<Tile *>("folderUp")->title() == "项目"; });
    waitUntil([picker] { return picker->findChild<TileList *>("folderList")->model()->rowCount() == 1; });
    // The folder holds two entries in the tree. The one being moved is left out, so that it cannot
    // be chosen as its own parent.
    EXPECT_EQ(picker->findChild<TileList *>("folderList")->model()->index(0, 0).data().toString(), "其他");
    clickNamed("folderUp");
    EXPECT_EQ(picker->findChild<Tile *>("folderUp")->title(), "根目录");
    clickButton("使用此文件夹");
    waitUntil([this] { return rowTitles() == QStringList({"其他"}); });
    // A move to the root sends the key with an explicit null. A copy to the root, in the next
    // test, leaves the key out.
    EXPECT_THAT(bodies("PATCH", "/files/" + moved), ElementsAre(QJsonObject{{"parent_id", QJsonValue::Null}}));
}

TEST_F(FilesPageTest, CopyingSendsTheDestinationAsChosen)
{
    const auto id = tree().addFile("合同.pdf", "pdf", {.conversationId = m_groupId, .parentId = {}});
    openPage({.conversationId = m_groupId, .parentId = {}, .title = "会话文件", .embedded = false});

    clickRowMenu("合同.pdf");
    chooseMenu("添加到组织 / 群文件");
    // A copy starts in the organization's root.
    clickButton("使用此文件夹");
    waitUntil([this, id] { return requestCount("POST", "/files/" + id + "/copy") == 1; });
    // An empty object: neither a conversation nor a parent is named, which the service takes as
    // the organization's root, although the source lies in a group.
    EXPECT_THAT(bodies("POST", "/files/" + id + "/copy"), ElementsAre(QJsonObject{}));
    EXPECT_EQ(tree().names({}), QStringList({"合同.pdf"}));

    // Into the root of a conversation chosen from the scopes.
    clickRowMenu("合同.pdf");
    chooseMenu("添加到组织 / 群文件");
    // Opens the choice of places, which appears as a menu, so chooseMenu() can pick from it.
    clickWidgetAt(navigator().topPage()->findChild<ChoiceField *>("folderScope")->box());
    chooseMenu("项目例会");
    clickButton("使用此文件夹");
    waitUntil([this, id] { return requestCount("POST", "/files/" + id + "/copy") == 2; });
    // Only the conversation is named, without a parent, which stands for its root.
    EXPECT_EQ(bodies("POST", "/files/" + id + "/copy").last(), QJsonObject({{"conversation_id", m_groupId}}));
    // The copy goes to where the source already lies. It is neither refused nor renamed, so the
    // same name is there twice.
    EXPECT_EQ(tree().names({.conversationId = m_groupId, .parentId = {}}), QStringList({"合同.pdf", "合同.pdf"}));
}

TEST_F(FilesPageTest, ThePickerOffersNoFoldersOfAPlaceItHasLeft)
{
    const auto outer = tree().addFolder("外层");
    tree().addFolder("内层", {.conversationId = {}, .parentId = outer});
    tree().addFile("文件.txt", "x");
    openPage();
    clickRowMenu("文件.txt");
    chooseMenu("移动到");
    auto *picker = qobject_cast<FolderPicker *>(navigator().topPage());
    ASSERT_NE(picker, nullptr);
    auto *folders = picker->findChild<TileList *>("folderList");
    waitUntil([folders] { return folders->model()->rowCount() == 1; });

    // Each place holds one folder, so the name is compared too; the count would not tell them
    // apart.
    const auto shows = [folders](const QString &name) {
        return folders->model()->rowCount() == 1 && folders->model()->index(0, 0).data().toString() == name;
    };
    clickWidgetAt(folders->viewport(), QPoint(20, 20));
    waitUntil([&] { return shows("内层"); });

    // A listing inside the folder is held back while the user goes up again.
    const auto listed = m_service.server().logged("GET", "/v1/files").size();
    m_service.server().faultRoute("GET", "/v1/files", standin::Fault::delayBy(10s));
    auto stale = picker->load();
    waitUntil([this, listed] { return m_service.server().logged("GET", "/v1/files").size() == listed + 1; });
    // Clearing the fault does not release the listing already held; it lets the one for the folder
    // above be answered at once.
    m_service.server().clearFaults();
    clickNamed("folderUp");
    waitUntil([&] { return shows("外层"); });
    // Now the answer for the inner folder arrives, when the picker shows the outer place. It must
    // not replace the rows there.
    m_clock.advance(10s);
    wait(stale);
    EXPECT_TRUE(shows("外层"));
}

TEST_F(FilesPageTest, UploadsAFileAndANewVersionIntoThePagesPlace)
{
    const auto parent = tree().addFolder("资料", {.conversationId = m_groupId, .parentId = {}});
    openPage({.conversationId = m_groupId, .parentId = parent, .title = "资料", .embedded = false});
    m_platform.fileDialogs->choice = {writeLocalFile("计划.txt", "first")};
    clickNamed("uploadFile");
    waitUntil([this] { return rowTitles() == QStringList({"计划.txt"}); });

    const QString id = shownPage().entries().first().id();
    m_platform.fileDialogs->choice = {writeLocalFile("计划-2.txt", "second version")};
    clickRowMenu("计划.txt");
    chooseMenu("上传新版本");
    // The 14 bytes of the second file come to 0.01 KB and show as 0.0, so it is the version that
    // tells the upload has worked. The list still has one row, as no second entry was made.
    waitUntil([this] { return rowDetails() == QStringList({"0.0 KB · v2"}); });
    // A first upload and a new version go to the same route; the file id among the form fields is
    // what makes the second one a version.
    const auto uploads = m_service.server().logged("POST", "/v1/files");
    ASSERT_EQ(uploads.size(), 2);
    QHash<QString, QString> fields;
    for (const auto &part : uploads.last().formParts()) {
        // The part with a file name is the content itself and is left out; the others are plain
        // text fields.
        if (!part.fileName)
            fields.insert(part.name, QString::fromUtf8(part.body));
    }
    EXPECT_EQ(fields.value("conversation_id"), m_groupId);
    EXPECT_EQ(fields.value("parent_id"), parent);
    EXPECT_EQ(fields.value("file_id"), id);
}

TEST_F(FilesPageTest, AnUploadRepeatedWithItsRequestIdIsStoredOnce)
{
    const auto api = state().api();
    const auto path = writeLocalFile("计划.txt", "first");
    const UploadFields fields{.uploadRequestId = "upload-1"};
    const QJsonObject first = wait(api->upload(path, m_groupId, fields));
    // The same request id brings back the first answer, field by field, instead of a second entry.
    EXPECT_EQ(wait(api->upload(path, m_groupId, fields)), first);
    const auto fileId = first.value("id").toString();
    // A new version needs a request id of its own, as the first one already stands for the
    // original upload.
    const UploadFields version{.fileId = fileId, .uploadRequestId = "upload-2"};
    const QJsonObject second = wait(api->upload(path, m_groupId, version));
    EXPECT_EQ(wait(api->upload(path, m_groupId, version)), second);

    EXPECT_EQ(tree().names({.conversationId = m_groupId, .parentId = {}}), QStringList({"计划.txt"}));
    // The original is version 1 and "upload-2" makes version 2. Had the repeat been stored, this
    // would be 3.
    EXPECT_EQ(tree().entry(fileId)->value("version"), 2);
}

TEST_F(FilesPageTest, OpeningAFolderPushesItsPageAndClosingItReloads)
{
    const auto folder = tree().addFolder("设计");
    openPage();
    clickRow("设计");
    // The click alone has to bring up the new page, before its listing is answered; m_page still
    // points to the one beneath.
    ASSERT_NE(&shownPage(), m_page.data());
    EXPECT_EQ(shownPage().title(), "设计");
    // The folder's own listing must be over before the requests are counted, so that a higher
    // count later can only come from the page underneath.
    waitUntil([this] { return !shownPage().isBusy(); });
    // Goes into the root while that page is covered, so its row appears only if closing the folder
    // makes the page list again.
    tree().addFile("新文件.txt", "x");
    const auto before = requestCount("GET", "/files");
    EXPECT_TRUE(navigator().pop());
    waitUntil([this, before] { return requestCount("GET", "/files") > before && !m_page->isBusy(); });
    EXPECT_EQ(rowTitles(), QStringList({"设计", "新文件.txt"}));
    (void)folder;
}

TEST_F(FilesPageTest, VersionHistoryListsTheServicesVersions)
{
    const auto id = tree().addFile("表格.xlsx", QByteArray(10, 'a'));
    tree().addVersion(id, QByteArray(20, 'b'));
    openPage();
    clickRowMenu("表格.xlsx");
    chooseMenu("版本记录");
    waitUntil([this] { return navigator().top()->findChild<TileList *>("versionList") != nullptr; });
    auto *list = navigator().top()->findChild<TileList *>("versionList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), 2);
    // The rows run from the oldest version to the newest, so index 1 is version 2 with its 20
    // bytes.
    EXPECT_EQ(list->model()->index(1, 0).data().toString(), "版本 2");
    EXPECT_TRUE(list->model()->index(1, 0).data(TileRole::Subtitle).toString().startsWith("20 字节 · "));

    // The older version opens with the system.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(0, 0)).center());
    // Ends on a notice as well as on success, so that a failed download is reported with its text
    // below and not as a wait that ran out.
    waitUntil([this] { return !m_platform.opener->opened.isEmpty() || !noticeText().isEmpty(); });
    ASSERT_EQ(noticeText(), QString());
    QFile opened(m_platform.opener->opened.first());
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    // Ten times "a" is the first version's content; the current one would be twenty times "b".
    EXPECT_EQ(opened.readAll(), QByteArray(10, 'a'));
    // Opening a version has also closed the sheet.
    EXPECT_EQ(navigator().top(), m_page.data());
}

TEST_F(FilesPageTest, AnExpiredFileIsNotSaved)
{
    const auto id = tree().addFile("过期.zip", "z");
    // Set before the page opens, so that its listing already says the file has expired.
    tree().setExpired(id, true);
    openPage();
    clickRow("过期.zip", Qt::RightButton);
    chooseMenu("另存为…");
    // Checked right after the choice, without waiting for an answer from the service.
    EXPECT_EQ(noticeText(), "文件已过期，无法另存");
    // No logged request has the file's id in its path, so the page refused from what the listing
    // told it.
    for (const auto &request : m_service.server().log())
        EXPECT_FALSE(request.rawPath.contains(id.toUtf8())) << request.rawPath.toStdString();
    // Nor could it have been had.
    EXPECT_EQ(failure<ApiException>(state().attachments().download(FileRecord({{"id", id}}))).status(), 410);
}

} // namespace
} // namespace dravik::test
