#include "support/service/demo_board.h"

#include "base/clock.h"
#include "base/time.h"

#include <QJsonArray>

namespace dravik::standin {

namespace {

// Costs are counted in millionths of a yuan, so a limit of 200 yuan is stored as 200000000.
constexpr qint64 kMicrosPerYuan = 1000000;

// The member of the organization with this name.
QString memberNamed(ServiceDomain &domain, const QString &organizationId, const QString &name)
{
    for (const QJsonObject &member : domain.directory().members(organizationId)) {
        if (member.value("display_name").toString() == name)
            return member.value("id").toString();
    }
    // No match gives an empty id and no error, so the names seedForum looks up must stay in step
    // with those in company().
    return {};
}

void seedForum(ServiceDomain &domain, Feedback &feedback, const QString &organizationId)
{
    const QString chen = memberNamed(domain, organizationId, "陈思远");
    const QString wang = memberNamed(domain, organizationId, "王雨桐");
    const QString he = memberNamed(domain, organizationId, "何静");
    const QString lin = memberNamed(domain, organizationId, "林晓");
    const QString search =
        feedback.addPost(wang, "消息搜索能否支持按发送人筛选？", "找一周前同事发的文件时，只能按关键字搜，结果太多。");
    feedback.addReply(search, chen, "已经排进一月的版本，先支持按发送人和时间范围。");
    feedback.addReply(search, lin, "好的，上线前我们先在研发中心试用一周。");
    const QString printer =
        feedback.addPost(he, "三楼打印机经常卡纸", "上午打印合同卡了三次，能否换一台？", "in_progress");
    feedback.addReply(printer, lin, "已联系行政部，本周五前更换。");
    feedback.addPost(chen, "年会节目报名", "每个部门至少出一个节目，报名截止到 1 月 10 日。", "resolved");
    feedback.addPost(wang, "会议室预订冲突", "上周二下午两个会议同时订到了大会议室。", "closed");
}

void seedUsage(AgentQuotas &quotas, const QStringList &agentIds)
{
    // Four cases: 64% of a cost limit used, 98% of a token limit used, a cost limit overrun at
    // 122%, and both limits at zero.
    const QList<QJsonObject> usage{
        {{"limit_cost_micros", 200 * kMicrosPerYuan}, {"used_cost_micros", 128 * kMicrosPerYuan}},
        {{"limit_cost_micros", 0}, {"limit_tokens", 2000000}, {"used_tokens", 1960000}},
        {{"limit_cost_micros", 50 * kMicrosPerYuan}, {"used_cost_micros", 61 * kMicrosPerYuan}},
        {{"limit_cost_micros", 0}, {"limit_tokens", 0}},
    };
    for (qsizetype index = 0; index < agentIds.size(); ++index) {
        // The cases are dealt out in turn, so a fifth agent gets the first again: 4 % 4 is 0.
        quotas.setUsage(agentIds.at(index), usage.at(index % usage.size()));
        quotas.addCard(agentIds.at(index), now().addDays(14));
        // The first agent holds two cards, the second with the nearer time: 3 days and 5 hours
        // ahead instead of 14 days.
        if (index == 0)
            quotas.addCard(agentIds.at(index), now().addDays(3).addSecs(5 * 3600));
    }
}

} // namespace

void seedDemoBoard(ServiceDomain &domain, Feedback &feedback, AgentQuotas &quotas, StoredFiles &files,
                   const DemoOrganization &demo)
{
    seedForum(domain, feedback, demo.organizationId);
    seedUsage(quotas, demo.agentIds);
    files.put("demo-task-report", 1, "十二月销售周报\n\n华东区：完成 112%\n华南区：完成 97%\n",
              {{"name", "十二月销售周报.txt"}, {"mime", "text/plain"}});
    // first() needs a non-empty list; without agents the file is stored but no task refers to it.
    if (!demo.agentIds.isEmpty()) {
        domain.activity().addTask(demo.organizationId, {{"agent_id", demo.agentIds.first()},
                                                        {"title", "汇总十二月销售数据"},
                                                        {"status", "completed"},
                                                        {"progress", 100},
                                                        {"summary", "两个大区的数据已合并成周报。"},
                                                        {"updated_at", formatTime(now().addSecs(-40 * 60))},
                                                        {"result_file_ids", QJsonArray{"demo-task-report"}}});
    }
}

} // namespace dravik::standin
