// The demo's forum, the agents' weekly usage and reset cards, and a finished task whose result file opens, so that
// the forum, work and usage screens of the demo have something to show.
#pragma once

#include "support/service/agent_quotas.h"
#include "support/service/demo_organization.h"
#include "support/service/feedback.h"
#include "support/service/stored_files.h"

namespace dravik::standin {

void seedDemoBoard(ServiceDomain &domain, Feedback &feedback, AgentQuotas &quotas, StoredFiles &files,
                   const DemoOrganization &demo);

} // namespace dravik::standin
