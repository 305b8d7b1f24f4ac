// A group of the demo organization that holds one message of every kind the client draws, so that each can be
// looked at in the running program: plain text, Markdown with a table, code and lists, a picture, a video, a file,
// voice, a card, a merged forward, a secret, an agent's requests, a call record and an attachment the service no
// longer keeps.
#pragma once

#include "support/service/demo_organization.h"
#include "support/service/stand_in_service.h"

namespace dravik::standin {

// The group's id.
QString seedDemoShowcase(StandInService &service, const DemoOrganization &demo);

} // namespace dravik::standin
