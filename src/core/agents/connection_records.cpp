/*
 * Ties each tab of the connections page to its API collection and label, and words the tabs'
 * records for display. ConnectionDesk requests each tab's key as a path and stores the items as
 * generic records. connectionRecordTitle() and connectionRecordDetails() then choose by tab, and
 * wrap a record's JSON in a more specific type where they need its fields. Codes from the service
 * pass through lookup tables, each with a fallback for codes it does not list.
 */
#include "core/agents/connection_records.h"

#include <QHash>
#include <QLocale>

namespace dravik {

namespace {

QString lookUp(const QHash<QString, QString> &labels, const QString &key, const QString &otherwise)
{
    return labels.value(key, otherwise);
}

QString stateLine(const ConnectionTabRecord &record)
{
    return "状态：" + record.stateLabel();
}

// The shortest decimal form, with at least one digit after the point: 1440.0, 15.0, 1.5.
QString minutesOf(const QJsonValue &seconds)
{
    // The shortest 'f' form has no exponent and no padding zeros: 90 seconds give "1.5", and 900
    // give "15", which the next step turns into "15.0". A value that is not a number reads as 0
    // and shows "0.0".
    QString minutes = QString::number(seconds.toDouble() / 60, 'f', QLocale::FloatingPointShortest);
    if (!minutes.contains('.'))
        minutes += ".0";
    return minutes;
}

QString connectionDetails(const ConnectionTabRecord &record)
{
    const CredentialConnectionRecord connection(record.json());
    // A cleanup state outside this table is shown as needing no cleanup.
    static const QHash<QString, QString> cleanup = {{"confirmed", "已确认清理"}, {"pending", "等待设备清理"}};
    // Two of these lines rest on exact matches: `saved` must be JSON true and provider_revocation
    // must read "confirmed". Anything else gets the negative wording.
    QStringList lines = {
        stateLine(record),
        QString("保存连接：") + (connection.saved() ? "是" : "否"),
        "本机凭据：" + lookUp(cleanup, connection.shown("cleanup_state"), "无需清理"),
        QString("服务商撤销：") +
            (connection.shown("provider_revocation") == "confirmed" ? "已确认" : "未确认或不支持"),
    };
    // Only this provider gets the two extra lines, which name the site and limit what a saved
    // account stands for.
    if (connection.provider() == "pellor-web") {
        lines.append("网站：" + CredentialConnectionRecord::kWebSite);
        lines.append("仅登录并核验身份；保存账号不代表保持浏览器登录或允许网站其他操作。");
    }
    return lines.join('\n');
}

QString contactDetails(const ConnectionTabRecord &record)
{
    // The name is used only when it is a JSON string. With agent_name null and agent_id "a7", the
    // line shows "a7".
    const auto named = [&record](const char *name, const char *id) {
        return record.json().value(QLatin1StringView(name)).isString() ? record.shown(name) : record.shown(id);
    };
    // Tested before shown() is called, so a missing or null organization leaves the value blank
    // whatever json::textForm makes of such a value.
    const auto organization = record.json().value("owner_org_name");
    return QStringList{
        stateLine(record),
        "员工：" + named("agent_name", "agent_id"),
        "申请人：" + named("owner_name", "owner_id"),
        "申请人组织：" +
            (organization.isUndefined() || organization.isNull() ? QString() : record.shown("owner_org_name")),
        "申请人编号：" + record.shown("owner_id"),
        "有效期：" + record.shown("expires_at"),
        "联系人许可仅用于沟通，个人连接与后台任务需本人另行授权",
    }
        .join('\n');
}

QString jobDetails(const ConnectionTabRecord &record)
{
    static const QHash<QString, QString> reasons = {
        {"unknown", "上次结果未知，请核实后再恢复未来周期"},
        {"authorization_changed", "连接或授权已变化，请重新授权"},
        {"rule_changed", "发信规则已撤销或到期"},
        {"expired", "任务已到期"},
    };
    // The reason stands last because it may be empty: a reason outside the table adds an empty
    // line, not a raw code.
    return QStringList{
        stateLine(record),
        "间隔：" + minutesOf(record.json().value("interval_seconds")) + " 分钟",
        "到期：" + record.shown("expires_at"),
        "下次：" + record.shown("next_run_at"),
        lookUp(reasons, record.shown("reason"), QString()),
    }
        .join('\n');
}

QString ruleDetails(const ConnectionTabRecord &record)
{
    const MailRuleRecord rule(record.json());
    // A template that is missing or not an object reads as an empty object, so the body is then
    // undefined and nothing fails here.
    const QJsonValue body = record.json().value("template").toObject().value("body");
    return QStringList{
        stateLine(record),
        "收件人：" + rule.recipients().join("、"),
        "正文：" + json::textForm(body),
        "每日上限：" + record.shown("daily_limit") + "（UTC 日）",
        "到期：" + record.shown("expires_at"),
    }
        .join('\n');
}

QString runDetails(const ConnectionTabRecord &record)
{
    const QString code = record.shown("result_code");
    // Stays in place for a run without a result code, and equally for a code that none of the
    // branches below knows. For "ok" the count is the length of `items`, so three entries read as
    // 3 and a missing list as 0.
    QString result = "等待执行回执";
    if (code == "smtp_accepted")
        result = "邮件服务商已接受；不代表投递到收件箱";
    else if (code == "ok")
        result = "只读查询完成，" + QString::number(record.json().value("items").toArray().size()) + " 封匹配邮件";
    else if (code == "reauth_required")
        result = "需要重新认证邮箱";
    else if (code == "unavailable")
        result = "邮件服务不可用";
    else if (code == "unknown")
        result = "结果未知，已暂停任务，请核实后再继续";
    return QStringList{stateLine(record), result, "时间：" + record.shown("started_at")}.join('\n');
}

QString grantDetails(const ConnectionTabRecord &record)
{
    static const QHash<QString, QString> scopes = {
        {"once", "仅此一次"},
        {"session", "仅此任务会话"},
        {"persistent", "一直允许，直到撤销或资源变更"},
    };
    // An unlisted scope is called unknown, so that it is never given the wording of a scope it is
    // not.
    return stateLine(record) + "\n范围：" + lookUp(scopes, record.shown("scope"), "未知范围");
}

} // namespace

// The order is also the order in which ConnectionDesk::readTabs() sends its requests, so a failure
// at one entry leaves the entries after it unread. A new tab needs an entry here and a case in
// both switches at the end.
const QList<ConnectionTabInfo> &connectionTabs()
{
    static const QList<ConnectionTabInfo> tabs = {
        {ConnectionTab::Connections, "credential-connections", "连接"},
        {ConnectionTab::Contacts, "credential-contacts", "跨组织联系人"},
        {ConnectionTab::MailJobs, "mail-jobs", "后台任务"},
        {ConnectionTab::MailRules, "mail-rules", "自动发信规则"},
        {ConnectionTab::MailRuns, "mail-runs", "运行结果"},
        {ConnectionTab::Sessions, "authorization-sessions", "任务会话"},
        {ConnectionTab::Grants, "authorization-grants", "允许规则"},
        {ConnectionTab::Audit, "authorization-audit", "审计"},
        {ConnectionTab::Hosts, "credential-hosts", "设备"},
    };
    return tabs;
}

QString ConnectionTabRecord::id() const
{
    return json::textForm(value("id"));
}

// Compared with JSON true and not converted, so a missing key, null, 1 or the text "true" all
// count as not revoked.
bool ConnectionTabRecord::revoked() const
{
    return value("revoked") == QJsonValue(true);
}

// A record that carries no state counts as active.
QString ConnectionTabRecord::state() const
{
    return has("state") ? json::textForm(value("state")) : "active";
}

QString ConnectionTabRecord::stateLabel() const
{
    static const QHash<QString, QString> labels = {
        {"active", "有效"},
        {"pending", "等待员工所属组织管理员批准"},
        {"paused", "已暂停"},
        {"cancelled", "已取消"},
        {"running", "正在执行"},
        {"succeeded", "成功"},
        {"failed", "失败"},
        {"unknown", "结果未知，需核实"},
        {"closed", "已结束"},
        {"expired", "已到期"},
        {"revoked", "已停用"},
        {"auth_pending", "等待认证"},
        {"reauth_required", "需要重新认证"},
        {"disconnected", "未连接"},
    };
    // The revoked flag outranks the state: a record that is revoked and "paused" shows "已停用". A
    // key without a label is shown as it is.
    const QString key = revoked() ? "revoked" : state();
    return labels.value(key, key);
}

QString ConnectionTabRecord::shown(const char *key) const
{
    return json::textForm(value(key));
}

QString CredentialConnectionRecord::provider() const
{
    return text("provider");
}

// Nothing when there is no alias, which lets connectionRecordTitle() put its fixed title there.
std::optional<QString> CredentialConnectionRecord::alias() const
{
    return has("alias") ? std::optional(shown("alias")) : std::nullopt;
}

// As strict as revoked(): only JSON true counts as saved.
bool CredentialConnectionRecord::saved() const
{
    return value("saved") == QJsonValue(true);
}

// Raw JSON, like the revisions and the key version below, so that a caller can send the value back
// with its type unchanged.
QJsonValue CredentialConnectionRecord::credentialVersion() const
{
    return value("credential_version");
}

QString CredentialContactRecord::agentId() const
{
    return text("agent_id");
}

QString CredentialContactRecord::agentOrgId() const
{
    return text("agent_org_id");
}

QString CredentialContactRecord::ownerId() const
{
    return text("owner_id");
}

// The title treats any other action as a job that receives mail.
bool MailJobRecord::sends() const
{
    return text("action") == "mail.send";
}

QJsonValue MailJobRecord::revision() const
{
    return value("revision");
}

QString MailRuleRecord::connectionId() const
{
    return text("connection_id");
}

// toObject() and toArray() return empty values on a mismatch, so a missing template or a "to" that
// is no list gives no recipients instead of an error.
QStringList MailRuleRecord::recipients() const
{
    QStringList found;
    for (const auto &address : value("template").toObject().value("to").toArray())
        found.append(json::textForm(address));
    return found;
}

std::optional<QString> MailRuleRecord::subject() const
{
    const auto subject = value("template").toObject().value("subject");
    // Tested first, so that a missing or null subject becomes nothing and the title falls back to
    // its fixed text.
    return json::isNullish(subject) ? std::nullopt : std::optional(json::textForm(subject));
}

QString MailRuleRecord::body() const
{
    return json::textForm(value("template").toObject().value("body"));
}

std::optional<QString> MailRuleRecord::expiresAt() const
{
    return optionalText("expires_at");
}

QJsonValue MailRuleRecord::revision() const
{
    return value("revision");
}

QJsonValue CredentialHostRecord::keyVersion() const
{
    return value("key_version");
}

QString auditLabel(const QString &event)
{
    // Some events share a text on purpose of display: "approved" and "request_allowed" read alike,
    // as do "denied" and "request_denied", and "expired" and "request_expired". The text therefore
    // cannot be mapped back to one event.
    static const QHash<QString, QString> labels = {
        {"request_created", "创建授权请求"},
        {"pending", "等待授权决定"},
        {"approved", "允许操作"},
        {"denied", "拒绝操作"},
        {"cancelled", "取消操作"},
        {"expired", "授权请求到期"},
        {"request_expired", "授权请求到期"},
        {"session_started", "开始任务授权会话"},
        {"credential_form_created", "创建安全表单"},
        {"credential_form_submitted", "安全表单已提交"},
        {"credential_form_consuming", "宿主领取加密表单"},
        {"credential_form_completed", "认证完成"},
        {"credential_form_failed", "认证失败"},
        {"credential_form_expired", "安全表单到期"},
        {"credential_form_cancelled", "安全表单已取消"},
        {"connection_cleanup_confirmed", "设备确认已清理凭据"},
        {"connection_created", "创建连接记录"},
        {"connection_disconnected", "连接已断开"},
        {"request_allowed", "允许操作"},
        {"request_denied", "拒绝操作"},
        {"grant_revoked", "撤销允许规则"},
        {"execution_started", "领取执行许可"},
        {"execution_succeeded", "操作完成"},
        {"execution_failed", "操作失败"},
        {"execution_unknown", "执行结果待核实"},
        {"session_closed", "结束任务会话"},
        {"session_expired", "任务会话到期"},
        {"connection_active", "连接可用"},
        {"connection_revoked", "停用连接"},
        {"connection_reauth_required", "连接需要重新认证"},
        {"host_paired", "配对设备"},
        {"host_revoked", "解绑设备"},
    };
    // Unlike stateLabel(), an unlisted event gets a general text and its raw name is not shown.
    return labels.value(event, "授权状态变更");
}

QString connectionRecordTitle(ConnectionTab tab, const ConnectionTabRecord &record)
{
    // Without a default label a compiler can point out a tab that has no case. The return after
    // the switch serves values outside the enumerators.
    switch (tab) {
    case ConnectionTab::Connections:
        return CredentialConnectionRecord(record.json()).alias().value_or("邮箱连接");
    // The braces give `display` its own scope; without them the later case labels would jump past
    // its initialisation, which C++ forbids.
    case ConnectionTab::Grants: {
        const auto display = record.json().value("operation").toObject().value("display");
        return json::isNullish(display) ? QString("允许规则") : json::textForm(display);
    }
    case ConnectionTab::Contacts:
        return "员工联系人";
    case ConnectionTab::MailJobs:
        return MailJobRecord(record.json()).sends() ? "定时发信" : "定时收件";
    case ConnectionTab::MailRules:
        return MailRuleRecord(record.json()).subject().value_or("自动发信规则");
    case ConnectionTab::MailRuns:
        return "后台运行结果";
    case ConnectionTab::Sessions:
        return "任务授权会话";
    case ConnectionTab::Hosts:
        // A name that is present but null is treated like a missing one.
        return record.json().contains("name") && !json::isNullish(record.json().value("name")) ? record.shown("name")
                                                                                               : "受保护设备";
    case ConnectionTab::Audit:
        return auditLabel(record.shown("event"));
    }
    return {};
}

// Returns lines joined by "\n". Tabs with only a few fields are worded in place, the others by the
// helpers at the top.
QString connectionRecordDetails(ConnectionTab tab, const ConnectionTabRecord &record)
{
    switch (tab) {
    case ConnectionTab::Connections:
        return connectionDetails(record);
    case ConnectionTab::Contacts:
        return contactDetails(record);
    case ConnectionTab::MailJobs:
        return jobDetails(record);
    case ConnectionTab::MailRules:
        return ruleDetails(record);
    case ConnectionTab::MailRuns:
        return runDetails(record);
    case ConnectionTab::Grants:
        return grantDetails(record);
    case ConnectionTab::Sessions:
        return stateLine(record) + "\n最晚结束：" + record.shown("expires_at");
    case ConnectionTab::Hosts:
        return stateLine(record) + "\n指纹：" + record.shown("fingerprint");
    // The one tab without a state line: an audit record shows when it was made and its number,
    // while its event is already in the title.
    case ConnectionTab::Audit:
        return "时间：" + record.shown("created_at") + "\n记录编号：" + record.shown("seq");
    }
    return {};
}

} // namespace dravik
