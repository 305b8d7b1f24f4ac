#include "base/json.h"
#include "core/agents/connection_records.h"

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

struct Shown {
    ConnectionTab tab;
    const char *record;
    QString title;
    QString details;
};

TEST(ConnectionRecords, TitlesAndDetailsReadEveryTabsRecord)
{
    const QList<Shown> cases = {
        {ConnectionTab::Connections,
         R"({"provider":"imap","alias":"<b>x</b>","state":"active","saved":true,"cleanup_state":"pending"})",
         "<b>x</b>", "状态：有效\n保存连接：是\n本机凭据：等待设备清理\n服务商撤销：未确认或不支持"},
        {ConnectionTab::Connections, R"({"provider":"pellor-web","revoked":true,"state":"active",
          "cleanup_state":"confirmed","provider_revocation":"confirmed"})",
         "邮箱连接",
         "状态：已停用\n保存连接：否\n本机凭据：已确认清理\n服务商撤销：已确认\n网站：https://pellor.com\n"
         "仅登录并核验身份；保存账号不代表保持浏览器登录或允许网站其他操作。"},
        {ConnectionTab::Contacts, R"({"agent_id":"a-1","owner_id":"m-2","owner_name":"林晓","state":"queued"})",
         "员工联系人",
         "状态：queued\n员工：a-1\n申请人：林晓\n申请人组织：\n申请人编号：m-2\n有效期：null\n"
         "联系人许可仅用于沟通，个人连接与后台任务需本人另行授权"},
        {ConnectionTab::MailJobs, R"({"action":"mail.send","interval_seconds":86400,"expires_at":"E","next_run_at":"N",
          "reason":"rule_changed","state":"paused"})",
         "定时发信", "状态：已暂停\n间隔：1440.0 分钟\n到期：E\n下次：N\n发信规则已撤销或到期"},
        {ConnectionTab::MailJobs, R"({"action":"mail.search","interval_seconds":90,"reason":"other"})", "定时收件",
         "状态：有效\n间隔：1.5 分钟\n到期：null\n下次：null\n"},
        {ConnectionTab::MailRules, R"({"template":{"to":["a@x.cn","b@x.cn"],"subject":"周报","body":"见附件"},
          "daily_limit":3,"expires_at":"E"})",
         "周报", "状态：有效\n收件人：a@x.cn、b@x.cn\n正文：见附件\n每日上限：3（UTC 日）\n到期：E"},
        {ConnectionTab::MailRuns, R"({"result_code":"ok","started_at":"S","state":"succeeded"})", "后台运行结果",
         "状态：成功\n只读查询完成，0 封匹配邮件\n时间：S"},
        {ConnectionTab::MailRuns, R"({"result_code":"ok","items":[{},{}]})", "后台运行结果",
         "状态：有效\n只读查询完成，2 封匹配邮件\n时间：null"},
        {ConnectionTab::MailRuns, R"({"result_code":"queued"})", "后台运行结果",
         "状态：有效\n等待执行回执\n时间：null"},
        {ConnectionTab::Sessions, R"({"state":"closed","expires_at":"E"})", "任务授权会话",
         "状态：已结束\n最晚结束：E"},
        {ConnectionTab::Grants, R"({"operation":{"display":"读取邮箱"},"scope":"persistent"})", "读取邮箱",
         "状态：有效\n范围：一直允许，直到撤销或资源变更"},
        {ConnectionTab::Grants, R"({"scope":"forever"})", "允许规则", "状态：有效\n范围：未知范围"},
        {ConnectionTab::Audit, R"({"event":"host_revoked","created_at":"C","seq":7})", "解绑设备",
         "时间：C\n记录编号：7"},
        {ConnectionTab::Audit, R"({})", "授权状态变更", "时间：null\n记录编号：null"},
        {ConnectionTab::Hosts, R"({"fingerprint":"ab12","state":"reauth_required"})", "受保护设备",
         "状态：需要重新认证\n指纹：ab12"},
    };
    for (const auto &shown : cases) {
        const ConnectionTabRecord record(json::parseObject(shown.record));
        EXPECT_EQ(connectionRecordTitle(shown.tab, record), shown.title) << shown.record;
        EXPECT_EQ(connectionRecordDetails(shown.tab, record), shown.details) << shown.record;
    }
}

} // namespace
} // namespace dravik::test
