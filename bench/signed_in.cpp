/*
 * Seeds a small organization and takes an application state through signing in, settling and
 * closing. Construction returns only when the lists are loaded and nothing is being refreshed or
 * sent, so a measurement starts from rest.
 */
#include "signed_in.h"

#include "core/api/api.h"
#include "core/state/outbox.h"
#include "core/store/local_store.h"
#include "core/sync/event_sync.h"
#include "support/wait.h"

namespace dravik::test {

Organization seedOrganization(standin::StandInService &service)
{
    auto &directory = service.domain().directory();
    Organization organization;
    organization.id = directory.addOrganization("维岚科技", kOrganizationSlug);
    organization.aliceId = directory.addMember({.organizationId = organization.id,
                                                .username = "alice",
                                                .password = kBenchPassword,
                                                .displayName = "林晓",
                                                .role = "admin"});
    organization.bobId = directory.addMember(
        {.organizationId = organization.id, .username = "bob", .password = kBenchPassword, .displayName = "周明"});
    organization.directId = service.domain().conversations().addDirect(organization.aliceId, organization.bobId);
    return organization;
}

SignedIn::SignedIn(ServiceThread &service, ManualClock &clock)
    : m_clock(clock)
    , m_state(std::make_unique<AppState>(m_platform.platform()))
{
    wait(m_state->login(service.address(), kOrganizationSlug, "alice", kBenchPassword));
    waitUntil([this] { return m_state->listsLoaded(); });
    quiet();
}

SignedIn::~SignedIn()
{
    // There may be no sync to stop, and it goes first so that it starts no further work.
    if (m_state->sync())
        wait(m_state->sync()->stop());
    // Time on the manual clock moves only when told, so requests still waiting would otherwise
    // never reach their limit and quiet() could wait in vain.
    m_clock.advance(Api::kStandardLimit);
    quiet();
    if (const auto store = m_state->store())
        wait(settled(store->close()));
    // The store is closed before this, while the state still exists.
    m_state.reset();
    settle();
}

void SignedIn::quiet()
{
    waitUntil([this] { return !m_state->refreshRunning() && !m_state->outbox().flushRunning(); });
    settle();
}

} // namespace dravik::test
