/*
 * Tests the panel that shows the runtime an agent's host reports beside the values an
 * administrator declares. It is reached through the agent's details page, loads by itself and
 * saves through a PATCH request whose raw body the tests compare. Covered are the trimming and
 * byte limits before a request, the wording for missing values, and what happens to the fields
 * when a save is refused or the administrator loses the role meanwhile.
 */
#include "admin_fixture.h"

#include "ui/admin/member_details_page.h"
#include "ui/admin/runtime_metadata_panel.h"
#include "ui/kit/label.h"
#include "ui/kit/text_field.h"

namespace dravik::test {

namespace {

using namespace std::chrono_literals;

class RuntimeMetadataPanelTest : public AdminFixture {
protected:
    // The panel is used right after the push, so the page has to create it at once for an
    // administrator. The wait ends with its first load, after which the report's labels can be
    // read.
    RuntimeMetadataPanel *open()
    {
        openWindow();
        auto *page = push(new MemberDetailsPage(state(), m_agentId, false));
        auto *panel = page->runtimePanel();
        waitUntil([&] { return !panel->isLoading(); });
        return panel;
    }

    QString text(const QString &name) { return find<Label>(name)->text(); }

    void fill(RuntimeMetadataPanel &panel, const QString &host, const QString &version, const QString &model)
    {
        panel.hostName().setText(host);
        panel.hostVersion().setText(version);
        panel.model().setText(model);
    }

    // Empty as long as nothing was sent, so it serves both to compare bodies and to see that a
    // request has arrived.
    QByteArray lastPatch()
    {
        const auto patches = server().logged("PATCH", ("/v1/members/" + m_agentId + "/runtime-metadata").toUtf8());
        return patches.isEmpty() ? QByteArray() : patches.last().body;
    }
};

TEST_F(RuntimeMetadataPanelTest, TheHostsReportStandsBesideWhatIsDeclared)
{
    auto *panel = open();
    EXPECT_EQ(text("runtime-report-title"), "宿主报告 · 当前实例");
    EXPECT_EQ(text("runtime-report-host"), "宿主：QZR  2.4.1");
    EXPECT_EQ(text("runtime-report-model"), "模型：qwen-max");
    EXPECT_TRUE(text("runtime-report-source").startsWith("依据：宿主观察声明 · "));
    // Nothing has been declared yet, so there is no time of change to show. It appears after the
    // first save below.
    EXPECT_FALSE(find("runtime-updated-at")->isVisibleTo(panel));

    fill(*panel, "  QZR ", "", "qwen-max");
    find("runtime-save")->setFocus();
    emit qobject_cast<QAbstractButton *>(find("runtime-save"))->clicked();
    waitUntil([&] { return !panel->isSaving(); });
    // The host's name is trimmed and the empty version is still sent as an empty string. The field
    // then takes on the trimmed name too.
    EXPECT_EQ(lastPatch(), R"({"host_name":"QZR","host_version":"","model":"qwen-max"})");
    EXPECT_EQ(panel->hostName().text(), "QZR");
    EXPECT_TRUE(find("runtime-updated-at")->isVisibleTo(panel));
    EXPECT_TRUE(panel->error().isEmpty());
}

TEST_F(RuntimeMetadataPanelTest, ReportsWithoutTheirValuesReadUnconfirmed)
{
    // Three gaps in one report: the version is missing, the model is empty and the source is not
    // one the panel knows. All three read as unconfirmed.
    domain().runtimeMetadata().report(m_agentId, {{"host_name", "QZR"}, {"model", ""}, {"model_source", "guess"}});
    open();
    EXPECT_EQ(text("runtime-report-title"), "宿主报告 · 历史实例（非当前运行值）");
    EXPECT_EQ(text("runtime-report-host"), "宿主：QZR  未确认");
    EXPECT_EQ(text("runtime-report-model"), "模型：未确认");
    EXPECT_TRUE(text("runtime-report-source").startsWith("依据：未确认 · "));
}

TEST_F(RuntimeMetadataPanelTest, LimitsAreBytesAfterTrimming)
{
    auto *panel = open();
    struct Case {
        QString host;
        QString model;
        bool sent;
    };
    // The limits are 80 bytes for the host and 200 for the model. The character used here takes
    // three bytes in UTF-8, so 26 of them and "ab" make exactly 80 once the outer spaces are gone,
    // while 27 make 81 although they are far fewer than 80 characters.
    const QList<Case> cases{
        {QString(80, 'h'), QString(200, 'm'), true},
        {" " + QString(26, QChar(0x5BBF)) + "ab ", "", true}, // 78 + 2 bytes
        {QString(27, QChar(0x5BBF)), "", false},              // 81 bytes
        {"", QString(201, 'm'), false},
        {"", "", true},
    };
    for (const Case &each : cases) {
        // Kept to show that a rejected case sends nothing: the last body must still be that of the
        // case before.
        const auto before = lastPatch();
        fill(*panel, each.host, "", each.model);
        wait(panel->save());
        if (each.sent) {
            EXPECT_TRUE(panel->error().isEmpty()) << each.host.toStdString();
        } else {
            EXPECT_EQ(panel->error(), RuntimeMetadataPanel::kTooLong);
            EXPECT_EQ(lastPatch(), before);
            EXPECT_EQ(panel->hostName().text(), each.host) << "the fields stay as typed";
        }
    }
}

TEST_F(RuntimeMetadataPanelTest, ARefusedSaveEmptiesTheFieldsOnlyForMissingAccess)
{
    auto *panel = open();
    fill(*panel, "QZR", "2.4", "qwen");
    m_service.refuseNext("PATCH", "/members/{member}/runtime-metadata", {500, "internal", "服务出错"});
    wait(panel->save());
    EXPECT_EQ(panel->error(), "服务出错");
    EXPECT_EQ(panel->hostName().text(), "QZR");
    // A refusal is used up by one request, so the second save needs its own. This one means
    // missing access, and then the typed values and the report must both disappear, while the
    // failure before it kept them.
    m_service.refuseNext("PATCH", "/members/{member}/runtime-metadata", standin::DomainRefusal::forbidden("无权"));
    wait(panel->save());
    EXPECT_EQ(panel->error(), "无权");
    EXPECT_TRUE(panel->hostName().text().isEmpty());
    EXPECT_FALSE(find("runtime-report-title")->isVisibleTo(panel));
}

TEST_F(RuntimeMetadataPanelTest, ADemotionDuringASaveEmptiesItAndDropsTheReply)
{
    auto *panel = open();
    // The demotion may destroy the panel or just hide it. Each check below accepts both, and the
    // QPointer keeps a destroyed panel from being touched.
    const QPointer<RuntimeMetadataPanel> watched(panel);
    fill(*panel, "QZR", "2.4", "qwen");
    server().faultRoute("PATCH", "/v1/members/{member}/runtime-metadata", standin::Fault::delayBy(1s));
    auto save = panel->save();
    // The request has arrived but its reply is held back, so the demotion falls in the middle of
    // the save.
    waitUntil([&] { return !lastPatch().isEmpty(); });
    demote(m_aliceId);
    EXPECT_TRUE(!watched || watched->hostName().text().isEmpty());
    EXPECT_TRUE(!watched || !watched->isVisible());
    // Releases the reply. If the panel still exists, it must not fill its fields again from it.
    m_clock.advance(1s);
    settle();
    EXPECT_TRUE(!watched || watched->hostName().text().isEmpty());
}

} // namespace

} // namespace dravik::test
