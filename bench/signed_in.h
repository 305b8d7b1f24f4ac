// What the measurements sign in to: an organization on the stand-in with two colleagues and their direct
// conversation, and an application state signed in as one of them on fresh storage of its own.
#pragma once

#include "core/state/app_state.h"
#include "service_thread.h"
#include "support/manual_clock.h"
#include "support/test_platform.h"

#include <memory>

namespace dravik::test {

inline constexpr auto kOrganizationSlug = "weilan";
inline constexpr auto kBenchPassword = "correct horse battery";

struct Organization {
    QString id;
    QString aliceId;
    QString bobId;
    QString directId;
};

// Alice, who signs in, and Bob with their direct conversation.
Organization seedOrganization(standin::StandInService &service);

class SignedIn {
public:
    SignedIn(ServiceThread &service, ManualClock &clock);
    // As the application ends: the event sync stops and what is still under way has its answer or runs out of time.
    ~SignedIn();
    Q_DISABLE_COPY_MOVE(SignedIn)

    AppState &state() { return *m_state; }
    TestPlatform &platform() { return m_platform; }
    // Until the refreshes that signing in and events started have ended.
    void quiet();

private:
    ManualClock &m_clock;
    TestPlatform m_platform;
    std::unique_ptr<AppState> m_state;
};

} // namespace dravik::test
