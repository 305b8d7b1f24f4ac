#include "base/time.h"
#include "core/agents/mail_automation.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace dravik::test {
namespace {

const QDateTime kNow = QDateTime(QDate(2026, 12, 29), QTime(12, 0), Qt::UTC);

MailAutomationInput input(MailAutomationMode mode)
{
    MailAutomationInput made;
    made.mode = mode;
    made.connection = CredentialConnectionRecord(QJsonObject{{"id", "conn-1"}, {"alias", "工作邮箱"}});
    made.rule = MailRuleRecord(
        QJsonObject{{"id", "rule-1"}, {"connection_id", "conn-2"}, {"expires_at", formatTime(kNow.addDays(3))}});
    made.fields = MailAutomation::initialFields(mode);
    return made;
}

QString failure(const MailAutomationInput &made)
{
    const auto result = MailAutomation::compose(made, kNow);
    return std::holds_alternative<QString>(result) ? std::get<QString>(result) : QString();
}

QJsonObject body(const MailAutomationInput &made)
{
    const auto result = MailAutomation::compose(made, kNow);
    EXPECT_TRUE(std::holds_alternative<OrderedJson>(result)) << failure(made).toStdString();
    return std::holds_alternative<OrderedJson>(result) ? std::get<OrderedJson>(result).toObject() : QJsonObject();
}

TEST(MailAutomation, ARuleCarriesItsRecipientsInTheOrderTheyWereTyped)
{
    auto rule = input(MailAutomationMode::Rule);
    rule.fields.to = "a@x.cn，b@x.cn, c@x.cn ,";
    rule.fields.subject = " ";
    rule.fields.body = "正文";
    const auto result = MailAutomation::compose(rule, kNow);
    const QString text = std::get<OrderedJson>(result).text();
    const QRegularExpression shape(
        R"(\A\{"id":"[0-9a-f]{32}","connection_id":"conn-1","expires_at":"2027-01-05T12:00:00.000Z",)"
        R"("template":\{"to":\["a@x.cn","b@x.cn","c@x.cn"\],"subject":" ","body":"正文"\},)"
        R"("daily_limit":1\}\z)");
    EXPECT_TRUE(shape.match(text).hasMatch()) << text.toStdString();
    EXPECT_NE(body(rule).value("id"), body(rule).value("id")) << "each confirmation draws a new id";

    rule.fields.to = "1@x,2@x,3@x,4@x,5@x,6@x,7@x,8@x,9@x,10@x,11@x";
    EXPECT_EQ(failure(rule), "请填写收件人、主题和正文，每日次数为 1—100");
}

TEST(MailAutomation, JobsTakeTheirIntervalAndASendJobEndsWithItsRule)
{
    auto send = input(MailAutomationMode::SendJob);
    const auto sent = body(send);
    EXPECT_EQ(sent.value("interval_seconds").toInteger(), 86400);
    EXPECT_EQ(sent.value("connection_id"), "conn-2");
    EXPECT_EQ(sent.value("rule_id"), "rule-1");
    EXPECT_EQ(sent.value("expires_at"), formatTime(kNow.addDays(3))) << "never outlives its rule";

    send.rule = MailRuleRecord(QJsonObject{{"id", "r"}, {"expires_at", formatTime(kNow)}});
    EXPECT_EQ(failure(send), "规则已到期");

    auto search = input(MailAutomationMode::SearchJob);
    EXPECT_EQ(failure(search), "请限定发件人或主题，并选择 1—30 天");
    search.fields.from = "boss@x.cn";
    const auto searched = body(search);
    EXPECT_EQ(searched.value("interval_seconds").toInteger(), 900);
    EXPECT_EQ(searched.value("query").toObject(), (QJsonObject{{"from", "boss@x.cn"}, {"subject", ""}, {"limit", 20}}));
}

TEST(MailAutomation, RefusesNumbersOutOfRange)
{
    struct Case {
        QString days;
        QString minutes;
        QString message;
    };
    const QList<Case> cases = {
        {"0", "15", "请输入 1—90 天"},           {"91", "15", "请输入 1—90 天"},
        {"七", "15", "请输入 1—90 天"},          {"90", "10081", "运行间隔应为 1—10080 分钟"},
        {"1", "0", "运行间隔应为 1—10080 分钟"},
    };
    for (const auto &made : cases) {
        auto search = input(MailAutomationMode::SearchJob);
        search.fields.subject = "发票";
        search.fields.days = made.days;
        search.fields.minutes = made.minutes;
        EXPECT_EQ(failure(search), made.message) << made.days.toStdString() << " " << made.minutes.toStdString();
    }
}

} // namespace
} // namespace dravik::test
