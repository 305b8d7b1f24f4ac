/*
 * Turns the typed texts of a mail dialog into the JSON body to post, or into the message of the
 * check that stopped it. The mode steers the work: it picks the initial interval, then decides
 * which fields compose reads and which keys it sets. Helpers parse bounded numbers, split
 * recipients and write a rule's expiry. Nothing is kept between calls, and the current time is
 * passed in.
 */
#include "core/agents/mail_automation.h"

#include "base/ids.h"
#include "base/time.h"

#include <QRegularExpression>

namespace dravik {

namespace {

constexpr qint64 kSecondsPerDay = 24 * 3600;
constexpr int kSecondsPerMinute = 60;

// Gives nothing for text that is not a whole number, such as "1.5", for one too large for an int,
// and for one outside the bounds, which are themselves allowed.
std::optional<int> integerIn(const QString &text, int lowest, int highest)
{
    bool valid = false;
    const int number = text.toInt(&valid);
    if (!valid || number < lowest || number > highest)
        return std::nullopt;
    return number;
}

// The rule's expiry, written as the rule writes it: in UTC when its text carries a zone, else as local time.
QString ruleExpiryText(const QString &text, const QDateTime &expiry)
{
    // Matches a zone only at the very end of the text, such as "Z", "+08", "+0800" or "+08:00".
    static const QRegularExpression zone("(Z|[+-]\\d\\d(:?\\d\\d)?)\\z", QRegularExpression::CaseInsensitiveOption);
    if (zone.match(text).hasMatch())
        return formatTime(expiry);
    return expiry.toLocalTime().toString("yyyy-MM-ddTHH:mm:ss.zzz");
}

// Splits at both the ASCII and the full-width comma and drops blank pieces, so "a, b,," gives two
// recipients.
QStringList recipientsOf(const QString &field)
{
    static const QRegularExpression separators("[,，]");
    QStringList recipients;
    for (const QString &piece : field.split(separators)) {
        const QString address = piece.trimmed();
        if (!address.isEmpty())
            recipients.append(address);
    }
    return recipients;
}

} // namespace

// Creating a rule wins over forRule, which only tells the two kinds of job apart.
MailAutomationMode MailAutomation::modeOf(bool createRule, bool forRule)
{
    if (createRule)
        return MailAutomationMode::Rule;
    return forRule ? MailAutomationMode::SendJob : MailAutomationMode::SearchJob;
}

MailAutomationFields MailAutomation::initialFields(MailAutomationMode mode)
{
    MailAutomationFields fields;
    fields.minutes = QString::number(mode == MailAutomationMode::SendJob ? kSendMinutes : kSearchMinutes);
    return fields;
}

// The checks run in a fixed order, and the first failure returns its message, so the days are
// judged before anything that depends on the mode.
std::variant<OrderedJson, QString> MailAutomation::compose(const MailAutomationInput &input, const QDateTime &now)
{
    const auto &fields = input.fields;
    const auto days = integerIn(fields.days, 1, kMostDays);
    if (!days)
        return QString("请输入 1—90 天");
    const QDateTime utcNow = now.toUTC();
    QString expiresAt = formatTime(utcNow.addSecs(*days * kSecondsPerDay));
    if (input.mode == MailAutomationMode::SendJob) {
        const QString ruleText = input.rule.expiresAt().value_or(QString());
        const auto ruleExpiry = parseTime(ruleText);
        // An expiry that cannot be parsed is refused like a past one, and a rule ending exactly
        // now has already expired.
        if (!ruleExpiry || *ruleExpiry <= utcNow)
            return QString("规则已到期");
        // A job may not outlive its rule: 7 days asked of a rule with 3 days left gives the rule's
        // own expiry.
        if (utcNow.addSecs(*days * kSecondsPerDay) > *ruleExpiry)
            expiresAt = ruleExpiryText(ruleText, *ruleExpiry);
    }
    const QString connectionId =
        input.mode == MailAutomationMode::SendJob ? input.rule.connectionId() : input.connection.id();
    OrderedJson body{{"id", newHexId(16)}, {"connection_id", connectionId}, {"expires_at", expiresAt}};

    if (input.mode == MailAutomationMode::Rule) {
        const QStringList to = recipientsOf(fields.to);
        const auto limit = integerIn(fields.dailyLimit, 1, kMostDailySends);
        if (to.isEmpty() || to.size() > kMostRecipients || !limit || fields.subject.isEmpty() || fields.body.isEmpty())
            return QString("请填写收件人、主题和正文，每日次数为 1—100");
        body.set("template", OrderedJson{{"to", to}, {"subject", fields.subject}, {"body", fields.body}});
        body.set("daily_limit", *limit);
        return body;
    }

    const auto minutes = integerIn(fields.minutes, 1, kMostMinutes);
    if (!minutes)
        return QString("运行间隔应为 1—10080 分钟");
    const bool sends = input.mode == MailAutomationMode::SendJob;
    body.set("action", sends ? "mail.send" : "mail.search");
    // The service gets seconds: 15 minutes become 900, and the upper bound of 10080 becomes
    // 604800, well within an int.
    body.set("interval_seconds", *minutes * kSecondsPerMinute);
    if (sends) {
        body.set("rule_id", input.rule.id());
        return body;
    }
    const auto lookback = integerIn(fields.lookbackDays, 1, kMostLookbackDays);
    // A search needs a sender or a subject; either one alone is enough.
    if (!lookback || (fields.from.isEmpty() && fields.subject.isEmpty()))
        return QString("请限定发件人或主题，并选择 1—30 天");
    body.set("lookback_days", *lookback);
    body.set("query", OrderedJson{{"from", fields.from}, {"subject", fields.subject}, {"limit", kSearchLimit}});
    return body;
}

} // namespace dravik
