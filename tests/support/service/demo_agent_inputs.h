// The demo's agent asks the signed-in person for each kind of secure answer: a protocol-1 secure input, and
// credential forms of protocol 2 for a website login, an API key and a one-time code. The stand-in plays the agent's
// host here: it makes the host's keys in memory and signs the forms itself.
#pragma once

#include "support/service/agent_inputs.h"
#include "support/service/demo_organization.h"

namespace dravik::standin {

// The public half of a freshly made X25519 key, in Base64, as a host offers it for sealing an answer.
QString freshSealingKey();

// Adds the conversation with the requests; gives its id.
QString seedDemoAgentInputs(ServiceDomain &domain, AgentInputs &inputs, const DemoOrganization &demo);

} // namespace dravik::standin
