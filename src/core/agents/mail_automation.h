// The body that approves a mail-sending rule or starts a mail job, checked and composed from what the person typed.
// Each confirmation draws a new id, which the service uses to recognise a repeated post of the same body.
#pragma once

#include "base/json.h"
#include "core/agents/connection_records.h"

#include <QDateTime>

#include <optional>
#include <variant>

namespace dravik {

enum class MailAutomationMode { Rule, SendJob, SearchJob };

// The texts of the dialog's fields, with their initial values.
struct MailAutomationFields {
    QString to;
    QString subject;
    QString body;
    QString dailyLimit = "1";
    QString from;
    QString lookbackDays = "7";
    QString minutes;
    QString days = "7";
};

struct MailAutomationInput {
    MailAutomationMode mode = MailAutomationMode::SearchJob;
    CredentialConnectionRecord connection;
    // Only for a send job.
    MailRuleRecord rule;
    MailAutomationFields fields;
};

class MailAutomation {
public:
    static constexpr int kMostDays = 90;
    static constexpr int kMostMinutes = 10080;
    static constexpr int kMostRecipients = 10;
    static constexpr int kMostDailySends = 100;
    static constexpr int kMostLookbackDays = 30;
    static constexpr int kSearchLimit = 20;
    static constexpr int kSearchMinutes = 15;
    static constexpr int kSendMinutes = 1440;

    static MailAutomationMode modeOf(bool createRule, bool forRule);
    static MailAutomationFields initialFields(MailAutomationMode mode);
    // The body to post, or the message of the first check that failed.
    static std::variant<OrderedJson, QString> compose(const MailAutomationInput &input, const QDateTime &now);
};

} // namespace dravik
