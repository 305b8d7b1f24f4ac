/*
 * Builds one group conversation with fourteen sample messages and returns its id. A short-lived
 * builder works in a fixed order: the group first, then the files, then the messages, because
 * files and agent records carry the group's id and the messages carry file and record ids. The
 * messages all go through post(), which counts them; that count sets each message's time and, at
 * the end, the read mark. Everything is written into the service's own stores, so the group stays
 * there once the builder is gone.
 */
#include "support/service/demo_showcase.h"

#include "base/clock.h"
#include "base/ids.h"
#include "base/time.h"
#include "support/service/demo_agent_inputs.h"

#include <QJsonArray>

namespace dravik::standin {

namespace {

constexpr auto kTitle = "消息类型一览";
// Shared by the agent's stored request and the message that points to it, so the two titles agree.
constexpr auto kSecureInputTitle = "请提供测试服务器的登录口令";
constexpr qint64 kChartWidth = 480;
constexpr qint64 kChartHeight = 320;
constexpr qint64 kVideoMs = 12'400;
constexpr qint64 kVoiceMs = 6'300;
// The messages are a minute apart, the newest this long before the seeding.
constexpr qint64 kNewestAgeSeconds = 20 * 60;

// The blank lines end one Markdown block before the next begins. The three-space indent nests the
// bullets under the second numbered step; with less they would start a list of their own.
const char *const kMarkdown = "发版前的检查清单：\n\n"
                              "1. 合并 **release/2027.1** 分支\n"
                              "2. 跑一遍回归测试\n"
                              "   - 登录与加入\n"
                              "   - 会话与文件\n"
                              "3. 更新 `CHANGELOG`\n\n"
                              "| 模块 | 负责人 | 状态 |\n|---|---|---|\n"
                              "| 客户端 | 王雨桐 | 已完成 |\n| 服务端 | 李浩然 | 测试中 |\n\n"
                              "```cpp\nconstexpr auto kRetryLimit = 3;\n```\n\n"
                              "> 有问题随时在群里说。";

// A sound file's first bytes, enough for the demo; nothing plays it yet.
QByteArray demoVoice()
{
    // Gives 4 + 2048 = 2052 bytes. The zeros come from the count constructor because a literal
    // would be cut at its first null byte.
    return QByteArray("OggS") + QByteArray(2048, '\0');
}

// Keeps references to the service and the demo organization, so both must outlive it. It serves a
// single seed() call, since m_posted is not reset.
class Showcase {
public:
    Showcase(StandInService &service, const DemoOrganization &demo)
        : m_service(service)
        , m_demo(demo)
    {
    }

    QString seed()
    {
        auto &conversations = m_service.domain().conversations();
        m_id = conversations.addGroup(member("lin"), kTitle,
                                      {member("lin"), member("wang"), member("chen"), member("xiaolan")});
        // Dates the group 20 + 60 = 80 minutes back, well before its first message at 34 minutes,
        // so that the group is not younger than what it holds.
        conversations.setCreatedAt(m_id, formatTime(now().addSecs(-kNewestAgeSeconds - 60 * 60)));
        const QString chart = putFile("showcase-chart", demoChart(), true);
        // The stored bytes of the video are the still chart again, the same picture as its
        // preview.
        const QString video = putFile("showcase-video", demoChart(), true);
        const QString document = putFile("showcase-roadmap", "%PDF-1.4\n%%EOF\n", false);
        const QString voice = putFile("showcase-voice", demoVoice(), false);

        post("wang", "text", {{"text", "这个群用来看看每种消息的样子 👀"}});
        post("chen", "markdown", {{"text", kMarkdown}});
        post("wang", "image", mediaBody(chart, "季度销售图表.png", {{"caption", "上季度各区域的销售额"}}));
        post("chen", "video", mediaBody(video, "演示录屏.mp4", {{"duration_ms", kVideoMs}}));
        post("lin", "file", {{"file_id", document}, {"file_version", 1}, {"name", "2027 年产品路线图.pdf"}});
        post("wang", "voice", {{"file_id", voice}, {"file_version", 1}, {"duration_ms", kVoiceMs}});
        post("xiaolan", "card", reminderCard());
        post("lin", "card", mergedForward(chart));
        post("lin", "secret", {{"text", "测试环境的 Wi-Fi 密码：chengchuan-2027"}});
        // secureInput() runs while the body is being built, so the record exists before the
        // message that names it. The two requests after it work the same way.
        post("xiaolan", "secure_input",
             {{"request_id", secureInput()}, {"protocol_version", 1}, {"title", kSecureInputTitle}});
        post("xiaolan", "authorization_request", {{"request_id", authorizationRequest()}});
        post("xiaolan", "assignment_approval", {{"assignment_id", assignment()}});
        post("chen", "call_record", {{"text", "语音通话 · 03:12"}});
        // No putFile() call stores this id, so the message names a file that was not put there.
        // The expired flag goes beside the body, in extra.
        post("wang", "image", mediaBody("showcase-expired", "旧截图.png", {}), {{"expired", true}});
        // m_posted is 14 here, which covers the whole group as long as the conversation numbers
        // its messages from one.
        conversations.markRead(m_id, member("lin"), m_posted);
        return m_id;
    }

private:
    // A key that memberIds lacks gives an empty id and no error, so a mistyped key shows up only
    // later.
    QString member(const char *key) const { return m_demo.memberIds.value(QString::fromLatin1(key)); }

    // The agent's requests are real records of the service, so that their cards read them as in any conversation.
    QString secureInput()
    {
        // The id is made here because both the stored record and the message body need it.
        const QString id = newHexId(16);
        m_service.agentInputs().putSecureInput({{"id", id},
                                                {"conversation_id", m_id},
                                                {"broker_verified", true},
                                                {"state", "pending"},
                                                {"title", kSecureInputTitle},
                                                {"purpose", "部署前检查测试服务器的磁盘与日志"},
                                                {"target", "test.weilan.example"},
                                                {"public_key", freshSealingKey()},
                                                {"protocol_version", 1}});
        return id;
    }

    QString authorizationRequest()
    {
        // Here the store makes the id and hands it back. The request expires one day after the
        // seeding.
        return m_service.domain().agentOversight().addAuthorizationRequest(
            {.conversationId = m_id,
             .ownerId = m_demo.userId,
             .agentId = member("xiaolan"),
             .operation = {{"adapter", "calendar"},
                           {"action", "events.create"},
                           {"resource", "calendar:研发中心/会议室"},
                           {"resource_version", "3"},
                           {"constraints_digest", "9a4e21c7"},
                           {"display", "在研发中心的日历上预订明天 14:00 的三楼大会议室"}},
             .expiresAt = now().addDays(1)});
    }

    QString assignment()
    {
        auto &directory = m_service.domain().directory();
        // An unknown agent makes directory.member() throw, while an unknown organization gives an
        // empty record, and so no target name.
        return m_service.domain().agentOversight().addAssignment(
            {{"source_display_name", directory.member(member("xiaolan")).value("display_name").toString()},
             {"target_org_name", directory.organization(m_demo.otherOrganizationId).value("name")},
             {"approval_manager_id", m_demo.userId},
             {"status", "awaiting_approval"}});
    }

    QString putFile(const QString &fileId, const QByteArray &bytes, bool withPreview)
    {
        // Version 1 must match the file_version in the message bodies. m_id has to be set by then,
        // as it ties the file to the group.
        m_service.files().put(fileId, 1, bytes, {{"conversation_id", m_id}});
        if (withPreview)
            m_service.history().addFile(fileId, 1, "preview", demoChart());
        return fileId;
    }

    static QJsonObject mediaBody(const QString &fileId, const QString &name, const QJsonObject &extra)
    {
        QJsonObject body{
            {"file_id", fileId}, {"file_version", 1}, {"name", name}, {"width", kChartWidth}, {"height", kChartHeight}};
        // Runs last, so a key in extra replaces the usual one: passing a width would override 480,
        // while caption and duration_ms are simply added.
        for (auto field = extra.begin(); field != extra.end(); ++field)
            body.insert(field.key(), field.value());
        return body;
    }

    static QJsonObject reminderCard()
    {
        // The second action has no label, so the card shows both forms of a reply action.
        const QJsonArray actions{
            QJsonObject{{"id", "join"}, {"label", "我会参加"}, {"kind", "reply"}, {"value", "我会参加年终总结会"}},
            QJsonObject{{"id", "later"}, {"kind", "reply"}, {"value", "稍后提醒我"}},
        };
        return {{"version", 1},
                {"title", "年终总结会提醒"},
                {"status", "明天 14:00"},
                {"text", "三楼大会议室，请各部门负责人准备 10 分钟汇报。"},
                {"actions", actions}};
    }

    QJsonObject mergedForward(const QString &chart) const
    {
        // Places the quoted messages a day further back than the group's own: 40 gives 2400 +
        // 86400 = 88800 seconds ago. The entries run from oldest to newest.
        const auto at = [](qint64 minutesAgo) { return formatTime(now().addSecs(-minutesAgo * 60 - 86400)); };
        const QJsonArray entries{
            QJsonObject{{"kind", "text"},
                        {"body", QJsonObject{{"text", "服务端的分页接口今天能提测。"}}},
                        {"sender_name", "李浩然"},
                        {"created_at", at(40)}},
            QJsonObject{{"kind", "markdown"},
                        {"body", QJsonObject{{"text", "建议给 `acknowledge` 加一个测试。"}}},
                        {"sender_name", "代码审阅助手"},
                        {"created_at", at(35)}},
            QJsonObject{{"kind", "image"},
                        {"body", mediaBody(chart, "季度销售图表.png", {})},
                        {"sender_name", "王雨桐"},
                        {"created_at", at(30)}},
        };
        // The text repeats the entries as plain lines, so the two must be changed together.
        return {{"version", 1},
                {"title", "研发中心的聊天记录"},
                {"text",
                 "李浩然：服务端的分页接口今天能提测。\n代码审阅助手：建议给 acknowledge 加一个测试。\n王雨桐：[图片]"},
                {"merged_forward", QJsonObject{{"version", 1}, {"entries", entries}}}};
    }

    void post(const char *sender, const QString &kind, const QJsonObject &body, QJsonObject extra = {})
    {
        // Must equal the number of post() calls in seed(). The first message is then 20 + 14 = 34
        // minutes old and each later one a minute younger; an extra call without a higher count
        // moves the end of the series closer to now.
        constexpr qint64 kKinds = 14;
        const auto createdAt = now().addSecs(-kNewestAgeSeconds - (kKinds - m_posted) * 60);
        // extra is a copy, so other keys such as expired are kept, while a created_at passed in
        // would be replaced.
        extra.insert("created_at", formatTime(createdAt));
        m_service.domain().conversations().post(m_id, member(sender), kind, body, {}, extra);
        // Counted after posting, so the time above depends on how many messages went before.
        ++m_posted;
    }

    StandInService &m_service;
    const DemoOrganization &m_demo;
    QString m_id;
    qint64 m_posted = 0;
};

} // namespace

QString seedDemoShowcase(StandInService &service, const DemoOrganization &demo)
{
    return Showcase(service, demo).seed();
}

} // namespace dravik::standin
