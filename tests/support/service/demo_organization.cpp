/*
 * Turns two organizations written out as tables into records of the service domain. The tables
 * refer to departments, people and agents by short keys, and a seeder replaces each key with the
 * id the domain hands back, so whatever is referred to has to be added first. One seeder serves
 * both organizations: passwords and the agents' answers carry over, while the map of keys starts
 * anew. Message times are counted back from the present, which keeps the history recent at every
 * run. The shared files are filled in by a separate call, into a file tree instead of the domain.
 */
#include "support/service/demo_organization.h"

#include "base/clock.h"
#include "base/ids.h"
#include "base/time.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QTimeZone>

namespace dravik::standin {

namespace {

constexpr qsizetype kPasswordBytes = 9;
// The company works in China: its history falls in working hours there.
constexpr int kCompanyUtcOffsetSeconds = 8 * 3600;
// A message of today is never later than this before the seeding.
constexpr qint64 kNewestMessageAgeSeconds = 5 * 60;
// How long before its first message a conversation was opened.
constexpr qint64 kConversationLeadSeconds = 10 * 60;

// The parent is the key of another department, or null at the top. A parent has to stand earlier
// in the list than its children, because its id is looked up the moment a child is added.
struct Department {
    const char *key;
    const char *name;
    const char *parent;
};

// The manager is a key too, or null for the head of the organization. Departments, people and
// agents share one map of keys, so a key must not occur twice within an organization.
struct Person {
    const char *key;
    const char *name;
    // Empty for an agent, who cannot sign in.
    const char *username;
    const char *department;
    const char *manager;
    bool admin;
    bool online;
};

// Unlike a person's manager, an agent's manager is looked up while the agent is being added, so
// the key has to name someone who is already in place by then.
struct Agent {
    const char *key;
    const char *name;
    const char *department;
    const char *manager;
    bool connected;
    // Handed to AgentReplies unchanged, with the {question} marks still in the text.
    QList<AgentAnswer> answers;
};

// One message of a conversation; the sender is a key, and the kind is passed to the domain as it
// stands.
struct Line {
    // Counted in calendar days of the company's zone, not in spans of 24 hours.
    int daysAgo;
    // The time of day as HH:mm with a leading zero, such as 09:02, because it is parsed with
    // exactly that format.
    const char *at;
    const char *sender;
    const char *kind;
    const char *text;
};

// The lines have to run from oldest to newest: the first one decides when the conversation was
// opened, and the unread messages are taken from the end.
struct Conversation {
    // Null for a direct conversation, whose first two members are its parties.
    const char *title;
    // Keys in an order that matters: a group's first member is also passed to addGroup on its own,
    // and a direct conversation needs at least two entries.
    QList<const char *> members;
    QList<Line> lines;
    // The number of its newest messages that the signed-in person has not read.
    int unread;
};

// A null step is stored as a JSON null, as for the completed and pending tasks below. The summary
// is never null in the tables, only empty.
struct AgentTask {
    const char *agent;
    const char *title;
    const char *status;
    const char *step;
    int progress;
    const char *summary;
    // Real hours before the seeding, regardless of working hours: 26 puts the last update a day
    // and two hours back.
    int hoursAgo;
};

struct Organization {
    const char *name;
    const char *slug;
    QList<Department> departments;
    QList<Person> people;
    QList<Agent> agents;
    QList<Conversation> conversations;
    QList<AgentTask> tasks;
};

// The signed-in person, in both organizations.
constexpr auto kUserKey = "lin";
// Both tables give the signed-in person this username, and that is what makes them share one
// password.
constexpr auto kUsername = "lin.xiao";
// A colleague who can sign in too, to write to the signed-in person from a second client.
constexpr auto kColleagueUsername = "wang.yutong";

// The first organization, whose ids become the demo's member map and which the invitation is for.
// The signed-in person is listed before the colleague who can also sign in, which puts them first
// among the demo's accounts.
Organization company()
{
    Organization organization{.name = "澄川科技", .slug = "chengchuan"};
    // Children follow their parents: "client" comes after "rnd", and "east" after "sales".
    organization.departments = {
        {"office", "总经办", nullptr},   {"rnd", "研发中心", nullptr},       {"client", "客户端组", "rnd"},
        {"server", "服务端组", "rnd"},   {"quality", "质量保障组", "rnd"},   {"product", "产品设计部", nullptr},
        {"ux", "用户体验组", "product"}, {"sales", "市场与销售部", nullptr}, {"east", "华东区", "sales"},
        {"south", "华南区", "sales"},    {"people", "人力行政部", nullptr},  {"finance", "财务部", nullptr},
    };
    organization.people = {
        {"zhou", "周明远", "zhou.mingyuan", "office", nullptr, true, true},
        {kUserKey, "林晓", kUsername, "office", "zhou", true, true},
        {"chen", "陈思远", "chen.siyuan", "rnd", "zhou", false, true},
        {"wang", "王雨桐", kColleagueUsername, "client", "chen", false, true},
        {"li", "李浩然", "li.haoran", "server", "chen", false, false},
        {"zhao", "赵一凡", "zhao.yifan", "quality", "chen", false, true},
        {"sun", "孙佳怡", "sun.jiayi", "product", "zhou", false, false},
        {"liu", "刘子涵", "liu.zihan", "ux", "sun", false, true},
        {"zheng", "郑凯", "zheng.kai", "sales", "zhou", false, false},
        {"he", "何静", "he.jing", "east", "zheng", false, true},
        {"ma", "马骁", "ma.xiao", "south", "zheng", false, false},
        {"wu", "吴倩", "wu.qian", "people", "zhou", false, true},
        {"huang", "黄立群", "huang.liqun", "finance", "zhou", false, false},
    };
    // The order decides the order of the demo's agent ids. The first agent here is the one whose
    // chat seedDemoOversight uses and to which seedDemoBoard gives its finished task.
    organization.agents = {
        {"xiaolan",
         "小岚",
         "office",
         kUserKey,
         true,
         {
             {"text", "收到，我来处理“{question}”，稍后把结果发给你。"},
             {"markdown",
              "好的，我整理了一下要点：\n\n1. **先确认范围**：涉及哪些部门和时间段\n2. **再收集材料**：我会从共享文件夹里找齐\n3. **最后汇总**：今天下班前给你一份初稿"},
             {"text", "明天上午 10 点之前你的日程是空的，要我帮你约周总吗？"},
             {"markdown", "已经记下了：\n\n> {question}\n\n我会在每周一早上提醒你。"},
         }},
        {"reviewer",
         "代码审阅助手",
         "server",
         "li",
         true,
         {
             {"markdown",
              "看过了，整体没问题。两点建议：\n\n- `retryCount` 最好有上限，避免无限重试\n- 错误分支里记得关闭连接\n\n其余部分可以合并。"},
             {"text", "这个改动会影响消息分页，我先跑一遍回归测试，大约十分钟后给结论。"},
             {"markdown", "回归测试结果：**212** 项通过，**0** 项失败。可以发版。"},
         }},
        {"analyst",
         "数据分析助手",
         "sales",
         "zheng",
         true,
         {
             {"markdown",
              "上周华东区数据如下：\n\n| 指标 | 数值 | 环比 |\n|---|---|---|\n| 新增客户 | 38 | +12% |\n| 续约率 | 91% | +3% |\n| 平均客单价 | 4.6 万 | -2% |"},
             {"text", "“{question}”这个问题我需要先拉一下十二月的明细，预计五分钟。"},
             {"markdown", "结论：**华南区**的转化率连续三周上升，主要来自老客户转介绍。建议下季度加大这部分投入。"},
         }},
        {"recruiter",
         "招聘助理",
         "people",
         "wu",
         false,
         {
             {"text", "好的，我已经把这位候选人的简历转给研发中心，并约了周四下午的初面。"},
             {"markdown",
              "本周招聘进展：\n\n- 客户端工程师：初面 **4** 人，进入复试 **2** 人\n- 产品经理：已发出 **1** 份录用通知"},
             {"text", "收到“{question}”，我会在今天之内回复候选人。"},
         }},
    };
    // Senders and members must be keys of people or agents in this organization, as a mistyped key
    // is not reported but becomes an empty id.
    organization.conversations = {
        {"全员群",
         {"zhou", kUserKey, "chen", "wang", "li", "zhao", "sun", "liu", "zheng", "he", "ma", "wu", "huang", "xiaolan"},
         {
             {5, "09:02", "wu", "text", "各位早，元旦放假安排：1 月 1 日至 1 月 3 日放假，1 月 4 日正常上班。"},
             {5, "09:15", "zhou", "markdown", "年终总结会定在 **12 月 31 日下午两点**，各部门负责人准备 10 分钟汇报。"},
             {3, "18:40", "huang", "text", "提醒一下，本月报销单请在 30 日前提交，逾期顺延到下月。"},
             {1, "10:05", "wu", "text", "年会抽奖名单已经发到各位邮箱，请核对一下自己的信息。"},
             {1, "10:12", "ma", "text", "收到，谢谢吴倩！"},
         },
         1},
        {"研发中心",
         {"chen", kUserKey, "wang", "li", "zhao", "reviewer"},
         {
             {4, "10:30", "chen", "markdown",
              "本周迭代目标：\n\n1. 登录页支持邀请加入\n2. 会话列表支持 2000 条流畅滚动\n3. 修复托盘菜单在多显示器下的位置问题"},
             {4, "11:02", "li", "text", "服务端的分页接口今天能提测。"},
             {3, "15:20", "zhao", "text", "回归测试发现一个问题：网络断开重连后，未读数偶尔不刷新。"},
             {3, "15:31", "wang", "text", "我看一下，应该是重连后没有触发刷新。"},
             {2, "16:45", "li", "markdown", "@代码审阅助手 帮忙看下这个提交：`修复事件游标在重连后回退`"},
             {2, "16:47", "reviewer", "markdown",
              "看过了，逻辑正确。建议给 `acknowledge` 加一个测试，覆盖游标超出日志的情况。"},
             {1, "09:40", "chen", "text", "今天下午三点评审客户端的新首页，大家准时参加。"},
         },
         2},
        {"产品周会",
         {"sun", kUserKey, "liu", "chen", "wang"},
         {
             {6, "14:00", "sun", "text", "下周的产品周会改到周三上午。"},
             {4, "14:10", "liu", "markdown",
              "新首页的设计稿更新了：\n\n- 左侧会话列表加了部门筛选\n- 宽屏下聊天区域常驻\n- 窄屏下点击会话进入独立页面"},
             {4, "14:25", "sun", "text", "这版不错，窄屏的返回按钮再大一点。"},
             {2, "11:18", "wang", "text", "设计稿里的头像圆角是 8 还是 10？"},
             {2, "11:20", "liu", "text", "10，和按钮保持一致。"},
         },
         0},
        {"华东区客户跟进",
         {"zheng", kUserKey, "he", "ma", "analyst"},
         {
             {5, "16:00", "zheng", "text", "本月还剩两周，大家冲一下季度目标。"},
             {3, "10:20", "he", "text", "杭州那家客户已经签了，合同扫描件我放在共享文件夹里。"},
             {3, "10:26", "zheng", "text", "干得漂亮！"},
             {1, "17:30", "he", "markdown", "@数据分析助手 帮我看一下上周华东区的数据"},
             {1, "17:31", "analyst", "markdown", "上周华东区：新增客户 **38** 家，续约率 **91%**，整体好于预期。"},
         },
         1},
        {nullptr,
         {kUserKey, "zhou"},
         {
             {2, "20:15", "zhou", "text", "明天的年终汇报材料准备得怎么样了？"},
             {2, "20:32", kUserKey, "text", "初稿已经好了，明早发您过目。"},
             {1, "08:50", "zhou", "text", "看过了，第三部分的数据再核对一下。"},
         },
         1},
        {nullptr,
         {kUserKey, "chen"},
         {
             {3, "13:05", "chen", "text", "客户端的发版时间可能要往后推两天。"},
             {3, "13:20", kUserKey, "text", "没问题，我同步给市场那边。"},
             {1, "16:02", "chen", "markdown",
              "发版清单：\n\n- [x] 登录与加入\n- [x] 首页与会话列表\n- [ ] 托盘与关闭提示"},
         },
         0},
        {nullptr,
         {kUserKey, "wu"},
         {
             {4, "09:30", "wu", "text", "林晓，新同事下周一入职，工位安排在研发中心旁边可以吗？"},
             {4, "09:41", kUserKey, "text", "可以，电脑记得提前准备好。"},
         },
         0},
        {nullptr,
         {kUserKey, "wang"},
         {
             {1, "11:11", "wang", "text", "林姐，首页的截图我更新到文档里了。"},
         },
         1},
        {nullptr,
         {kUserKey, "xiaolan"},
         {
             {2, "09:00", kUserKey, "text", "帮我整理一下本周的会议安排"},
             {2, "09:00", "xiaolan", "markdown",
              "本周会议：\n\n| 时间 | 会议 |\n|---|---|\n| 周一 10:00 | 管理层周会 |\n| 周三 10:00 | 产品周会 |\n| 周五 14:00 | 年终总结会 |"},
             {1, "18:00", "xiaolan", "text", "提醒：明天上午 9 点半有管理层周会。"},
         },
         1},
        {nullptr,
         {kUserKey, "analyst"},
         {
             {3, "14:00", kUserKey, "text", "十二月的销售额目前完成了多少？"},
             {3, "14:01", "analyst", "markdown", "截至昨天，十二月销售额完成 **86%**，预计月底可以达成目标。"},
         },
         0},
        {nullptr,
         {kUserKey, "recruiter"},
         {
             {2, "15:30", "recruiter", "text", "客户端工程师岗位本周收到 23 份简历，已筛选出 6 份合适的。"},
         },
         1},
    };
    organization.tasks = {
        {"xiaolan", "整理年终总结会材料", "running", "汇总各部门数据", 60, "", 2},
        {"xiaolan", "安排元旦值班表", "completed", nullptr, 100, "值班表已发到全员群。", 26},
        {"reviewer", "审阅服务端分页接口", "completed", nullptr, 100, "212 项测试通过，可以合并。", 30},
        {"analyst", "生成十二月销售周报", "waiting_input", "等待华南区数据", 40, "", 5},
        {"recruiter", "筛选客户端工程师简历", "pending", nullptr, 0, "", 1},
    };
    return organization;
}

// The second organization. The signed-in person appears again under the same key and username but
// as an ordinary member, so the demo's accounts list them twice, once for each organization.
Organization consultancy()
{
    Organization organization{.name = "北辰咨询", .slug = "beichen"};
    organization.departments = {
        {"advisory", "咨询部", nullptr},
        {"digital", "数字化转型组", "advisory"},
        {"operations", "运营部", nullptr},
    };
    organization.people = {
        {"gao", "高远", "gao.yuan", "advisory", nullptr, true, true},
        {kUserKey, "林晓", kUsername, "digital", "gao", false, false},
        {"xu", "许清", "xu.qing", "digital", "gao", false, true},
        {"tang", "唐宁", "tang.ning", "operations", "gao", false, false},
    };
    organization.agents = {
        {"scribe",
         "会议纪要助手",
         "operations",
         "tang",
         true,
         {
             {"markdown", "纪要已生成：\n\n- **议题**：{question}\n- **结论**：下周二前给出方案\n- **负责人**：许清"},
             {"text", "好的，下次会议我会自动记录并在会后十分钟内发出纪要。"},
         }},
    };
    organization.conversations = {
        {"数字化转型项目",
         {"gao", kUserKey, "xu", "tang", "scribe"},
         {
             {4, "10:00", "gao", "text", "客户希望春节前看到第一版方案。"},
             {4, "10:08", "xu", "text", "调研问卷已经发出去了，周五回收。"},
             {1, "15:00", "tang", "text", "下周二的客户会议室订好了。"},
         },
         1},
        {nullptr,
         {kUserKey, "xu"},
         {
             {2, "17:20", "xu", "text", "林老师，方案的目录我先发您看一下？"},
         },
         1},
    };
    organization.tasks = {
        {"scribe", "整理客户访谈纪要", "running", "第 3 场访谈", 75, "", 3},
    };
    return organization;
}

// The time of a line, or so long before it: the day so many days ago and the hour there, in the company's zone.
QString lineTime(const Line &line, qint64 earlierSeconds = 0)
{
    // A fixed offset, so neither the machine's own zone nor daylight saving shifts the history.
    const QTimeZone zone(kCompanyUtcOffsetSeconds);
    const auto present = now();
    // The date has to be taken in the company's zone: at 20:00 UTC it is already 04:00 of the next
    // day there, and one day ago is then the current UTC date.
    const auto day = present.toTimeZone(zone).date().addDays(-line.daysAgo);
    // A line at 09:02 becomes 01:02 UTC of the same date.
    auto time = QDateTime(day, QTime::fromString(QString::fromLatin1(line.at), "HH:mm"), zone).toUTC();
    // Keeps messages out of the future: a line of day 0 at 15:00, seeded when it is 10:00 there,
    // would lie five hours ahead and becomes 09:55 instead.
    time = std::min(time, present.addSecs(-kNewestMessageAgeSeconds));
    // The lead comes off after the cap, so a conversation still opens ten minutes before its first
    // message when that message had to be moved.
    return formatTime(time.addSecs(-earlierSeconds));
}

// Writes one organization per call of seed() and adds accounts and agent ids to the demo on the
// way. It holds references to the domain and the demo, so both must outlive it. The ids it can
// look up belong to the organization seeded last, while passwords and answers build up over all
// calls.
class Seeder {
public:
    Seeder(ServiceDomain &domain, DemoOrganization &demo)
        : m_domain(domain)
        , m_demo(demo)
    {
    }

    // The steps cannot change places freely. People and agents need their departments, agents need
    // their managers, and conversations and tasks need everyone's ids. Each step looks these up in
    // the map that the earlier ones filled.
    QString seed(const Organization &organization)
    {
        // Keys are unique only within one organization. Left in place, a key of the first could
        // lead a table of the second to a member of the wrong organization.
        m_ids.clear();
        m_organizationId = m_domain.directory().addOrganization(organization.name, organization.slug);
        for (const auto &department : organization.departments)
            addDepartment(department);
        for (const auto &person : organization.people)
            addPerson(organization, person);
        // A second pass over the same people, so that a manager may stand anywhere in the list,
        // even after those who report to them.
        for (const auto &person : organization.people)
            setManager(person.key, person.manager);
        for (const auto &agent : organization.agents)
            addAgent(agent);
        for (const auto &conversation : organization.conversations)
            addConversation(conversation);
        for (const auto &task : organization.tasks)
            addTask(task);
        return m_organizationId;
    }

    // Answers for the organization seeded last and gives an empty string for an unknown key, so it
    // has to be asked before the next call of seed().
    QString userId(const char *key) const { return m_ids.value(key); }
    // The live map, which the next call of seed() clears; a caller who wants to keep it has to
    // copy it.
    const QHash<QString, QString> &ids() const { return m_ids; }

    // Every agent seeded so far, with its answers.
    const QList<std::pair<QString, QList<AgentAnswer>>> &answers() const { return m_answers; }

private:
    void addDepartment(const Department &department)
    {
        // A top department passes no parent at all, which is not the same as passing an empty id.
        const auto parent = department.parent ? std::optional<QString>(m_ids.value(department.parent)) : std::nullopt;
        m_ids.insert(department.key, m_domain.directory().addDepartment(m_organizationId, department.name, parent));
    }

    // Adds the membership and remembers its id under the person's key. The manager is left out
    // here and follows in setManager, once all the people have ids.
    void addPerson(const Organization &organization, const Person &person)
    {
        const QString username = QString::fromLatin1(person.username);
        // A person keeps the password of their first membership.
        if (!m_passwords.contains(username))
            m_passwords.insert(username, newHexId(kPasswordBytes));
        const auto id = m_domain.directory().addMember({
            .organizationId = m_organizationId,
            .username = username,
            .password = m_passwords.value(username),
            .displayName = person.name,
            .role = person.admin ? "admin" : "member",
            .extra = presence(person.department, person.online),
        });
        m_ids.insert(person.key, id);
        // Only these two usernames become demo accounts. After both organizations there are three
        // entries: the signed-in person, the colleague, and the signed-in person again for the
        // second organization.
        if (username == kUsername || username == kColleagueUsername) {
            m_demo.accounts.append({organization.name, organization.slug, username, m_passwords.value(username),
                                    person.name, person.admin ? "admin" : "member"});
        }
    }

    void setManager(const char *key, const char *manager)
    {
        // The head of an organization has a null manager and is left as added.
        if (manager)
            m_domain.directory().updateMemberSilently(m_ids.value(key), {{"manager_id", m_ids.value(manager)}});
    }

    // Adds an agent as a member of kind "agent", without username or password. Its id is noted in
    // three places: in the map for conversations and tasks, in the demo for the other seeding
    // functions, and beside its answers for the replies.
    void addAgent(const Agent &agent)
    {
        // One flag drives everything about an agent's connection. With it false, the agent is
        // offline, last seen three hours ago, has no tool connected and is not ready to reply.
        auto extra = presence(agent.department, agent.connected);
        extra.insert("manager_id", m_ids.value(agent.manager));
        extra.insert("tool_connected", agent.connected);
        extra.insert("auto_reply_ready", agent.connected);
        const auto id = m_domain.directory().addMember({
            .organizationId = m_organizationId,
            .kind = "agent",
            .displayName = agent.name,
            .extra = extra,
        });
        m_ids.insert(agent.key, id);
        // The list is never cleared between organizations, so the agents of the first come before
        // the one of the second.
        m_demo.agentIds.append(id);
        // The answers are only collected here. Registering them at once would let agents react to
        // the history that is still to be posted.
        m_answers.append({id, agent.answers});
    }

    // The fields that people and agents have in common. Someone online was last seen at this
    // moment, anyone else three hours ago. The department must already be in the map.
    QJsonObject presence(const char *department, bool online) const
    {
        const auto lastSeen = online ? now() : now().addSecs(-3 * 3600);
        return {{"department_id", m_ids.value(department)}, {"online", online}, {"last_seen", formatTime(lastSeen)}};
    }

    // Creates the conversation, moves its opening back in time, posts the lines in their order and
    // then sets how far the signed-in person has read. That person is therefore expected among the
    // members of every conversation in the tables.
    void addConversation(const Conversation &conversation)
    {
        auto &conversations = m_domain.conversations();
        QStringList memberIds;
        for (const auto *key : conversation.members)
            memberIds.append(m_ids.value(key));
        const auto id = conversation.title ? conversations.addGroup(memberIds.first(), conversation.title, memberIds)
                                           : conversations.addDirect(memberIds[0], memberIds[1]);
        // first() needs at least one line; a conversation without any keeps the creation time it
        // got when it was added.
        if (!conversation.lines.isEmpty())
            conversations.setCreatedAt(id, lineTime(conversation.lines.first(), kConversationLeadSeconds));
        for (const auto &line : conversation.lines) {
            conversations.post(id, m_ids.value(line.sender), line.kind, {{"text", line.text}}, {},
                               {{"created_at", lineTime(line)}});
        }
        // The read position is the number of lines that are not unread: 7 lines with 2 unread give
        // 5. The unread number must not exceed the number of lines, or the position would be
        // negative.
        const auto read = qint64(conversation.lines.size() - conversation.unread);
        // Only the signed-in person's position is set; nothing here touches that of the other
        // members.
        conversations.markRead(id, m_ids.value(kUserKey), read);
    }

    void addTask(const AgentTask &task)
    {
        // Replaces the agent's key with its id and counts the update time back from now. The list
        // of result files stays empty even for completed tasks; the task that has a file comes
        // from seedDemoBoard.
        m_domain.activity().addTask(m_organizationId,
                                    {
                                        {"agent_id", m_ids.value(task.agent)},
                                        {"title", task.title},
                                        {"status", task.status},
                                        {"step", task.step ? QJsonValue(task.step) : QJsonValue()},
                                        {"progress", task.progress},
                                        {"summary", task.summary},
                                        {"updated_at", formatTime(now().addSecs(-task.hoursAgo * 3600))},
                                        {"result_file_ids", QJsonArray()},
                                    });
    }

    ServiceDomain &m_domain;
    DemoOrganization &m_demo;
    QString m_organizationId;
    // From short key to id, for departments, people and agents of the current organization
    // together.
    QHash<QString, QString> m_ids;
    // Keyed by username, not by short key, and kept between calls of seed().
    QHash<QString, QString> m_passwords;
    QList<std::pair<QString, QList<AgentAnswer>>> m_answers;
};

// Enough of a PDF's outline for the name and the first bytes to read as one.
QByteArray demoPdf(const QString &title)
{
    // The title goes into a PDF comment line, which a % begins, so each title gives different
    // bytes while the structure stays the same. It must not contain a line break, which would end
    // the comment.
    return "%PDF-1.4\n% " + title.toUtf8() +
           "\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
}

} // namespace

QByteArray demoChart()
{
    constexpr QSize kPictureSize{480, 320};
    constexpr int kBarWidth = 60;
    QImage image(kPictureSize, QImage::Format_RGB32);
    image.fill(QColor("#f4f7fb"));
    QPainter painter(&image);
    const QList<std::pair<int, QColor>> bars{{120, "#4e79a7"}, {200, "#59a14f"}, {160, "#f28e2b"}, {250, "#e15759"}};
    for (qsizetype index = 0; index < bars.size(); ++index) {
        const auto &[height, color] = bars[index];
        painter.fillRect(40 + int(index) * (kBarWidth + 40), kPictureSize.height() - 30 - height, kBarWidth, height,
                         color);
    }
    // Painting has to be finished before the image is read for encoding.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, since a buffer has no file suffix to tell it from.
    image.save(&buffer, "PNG");
    return bytes;
}

void seedDemoFiles(FileTree &tree, const QString &organizationId)
{
    // The folders come first because the files below name them as their parent; a file without a
    // parent id gets none.
    const QString plans = tree.addFolder("产品规划");
    const QString rules = tree.addFolder("行政制度");
    tree.addFolder("会议纪要");
    // Versions in the demo's past, so that the version list reads as a history.
    const QString roadmap =
        tree.addFile("2027 年产品路线图.pdf", demoPdf("2027 roadmap v1"), {.parentId = plans}, now().addDays(-23));
    // Versions go in from oldest to newest: 23 days, 9 days, then 2 days and 3 hours before the
    // seeding.
    tree.addVersion(roadmap, demoPdf("2027 roadmap v2"), now().addDays(-9));
    tree.addVersion(roadmap, demoPdf("2027 roadmap version 3, after review"), now().addDays(-2).addSecs(-3 * 3600));
    tree.addFile("用户调研摘要.txt", "访谈 12 位用户，最常提到的是消息搜索与文件查找。\n", {.parentId = plans});
    tree.addFile("季度销售图表.png", demoChart(), {.parentId = plans});
    const QString leave = tree.addFile("请假与加班制度.txt", "一、请假需提前一天在系统中提交。\n", {.parentId = rules});
    // A version carries the whole text again, not just the added line.
    tree.addVersion(leave, "一、请假需提前一天在系统中提交。\n二、加班按小时累计调休。\n");
    tree.addFile("员工手册.pdf", demoPdf("handbook"), {.parentId = rules});
    tree.addFile("团建合影.png", demoChart());
    const QString notice = tree.addFile("年会通知.txt", "年会定于 1 月 22 日下午举行。\n");
    tree.addVersion(notice, "年会定于 1 月 22 日下午两点在三楼大厅举行。\n");
    // No folder or file above is given an owner, so this comes last: anything added after it would
    // not be handed to the organization.
    tree.giveUnownedTo(organizationId);
}

DemoOrganization seedDemoOrganization(ServiceDomain &domain)
{
    DemoOrganization demo;
    Seeder seeder(domain, demo);
    demo.organizationId = seeder.seed(company());
    // Has to be read before the second call of seed(). Afterwards the same key would stand for the
    // person's membership in the other organization.
    demo.userId = seeder.userId(kUserKey);
    // A copy, which keeps the first organization's ids when the seeder clears its own map.
    demo.memberIds = seeder.ids();
    demo.otherOrganizationId = seeder.seed(consultancy());
    demo.inviteToken = domain.enrollments().invite(demo.organizationId);
    // Needs the user, the agents and both organizations' ids in the demo, so it cannot run before
    // the second organization is seeded. It also posts into a chat as an agent, and so belongs
    // before the replies are set up.
    seedDemoOversight(domain, demo);
    seedDemoAdministration(domain, demo);
    // The agents begin to listen once the history is written, so that none of it is answered.
    demo.replies = std::make_unique<AgentReplies>(domain);
    // Covers the agents of both organizations, including the one that is shown as not connected.
    for (const auto &[agentId, answers] : seeder.answers())
        demo.replies->answerAs(agentId, answers);
    return demo;
}

} // namespace dravik::standin
