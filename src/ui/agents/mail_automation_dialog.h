// The dialog that approves a mail-sending rule for a connection, starts sending by a rule, or starts a read-only
// search of a connection's mail. It checks what was typed and gives the body to post; it sends nothing itself.
#pragma once

#include "base/json.h"
#include "base/task.h"
#include "core/agents/connection_records.h"

#include <optional>

class QWidget;

namespace dravik {

// With createRule a rule for the connection; with a rule a send job for it (the connection is then empty); with
// neither a search job for the connection. Nothing when cancelled.
Task<std::optional<OrderedJson>> mailAutomationDialog(QWidget &context, CredentialConnectionRecord connection,
                                                      bool createRule = false,
                                                      std::optional<MailRuleRecord> rule = std::nullopt);

} // namespace dravik
