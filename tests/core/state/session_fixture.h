// An application state against the stand-in service over real TLS, with the real store on disk, in-memory secure
// storage and a clock that moves only when told.
#pragma once

#include "core/api/api.h"
#include "core/state/account_caches.h"
#include "core/state/app_state.h"
#include "core/state/outbox.h"
#include "core/store/local_store.h"
#include "core/sync/event_sync.h"
#include "support/manual_clock.h"
#include "support/service/stand_in_service.h"
#include "support/test_platform.h"
#include "support/wait.h"

#include <QFile>

namespace dravik::test {

inline constexpr auto kPassword = "correct horse battery";

class SessionFixture : public ::testing::Test {
protected:
    SessionFixture()
    {
        qputenv("SSL_CERT_FILE", service.server().caFile().toUtf8());
        auto &directory = domain().directory();
        organizationId = directory.addOrganization("维岚科技", "weilan");
        otherOrganizationId = directory.addOrganization("北辰", "beichen");
        aliceId = directory.addMember({.organizationId = organizationId,
                                       .username = "alice",
                                       .password = kPassword,
                                       .displayName = "林晓",
                                       .role = "admin"});
        bobId = directory.addMember(
            {.organizationId = organizationId, .username = "bob", .password = kPassword, .displayName = "周明"});
        aliceElsewhereId = directory.addMember({.organizationId = otherOrganizationId, .username = "alice"});
        // Seeding tells nobody, so no event starts a refresh that a test didn't ask for.
        directId = domain().conversations().addDirect(aliceId, bobId);
    }

    standin::ServiceDomain &domain() { return service.domain(); }
    standin::Server &server() { return service.server(); }

    // Before a state goes, as when the application ends, its event sync stops and what it still waits for has its
    // answer or runs out of time, so that nothing of it is left in flight.
    struct Quieting {
        SessionFixture *fixture;

        void operator()(AppState *state) const
        {
            if (state->sync())
                wait(state->sync()->stop());
            fixture->clock.advance(Api::kStandardLimit);
            waitUntil([&] { return !state->refreshRunning() && !state->outbox().flushRunning(); });
            delete state;
        }
    };
    using StatePointer = std::unique_ptr<AppState, Quieting>;

    StatePointer newState() { return StatePointer(new AppState(platform.platform()), Quieting{this}); }

    void signIn(AppState &state, const QString &username = "alice")
    {
        wait(state.login(service.address(), "weilan", username, kPassword));
    }

    QString databaseOf(const QString &memberId) const
    {
        return LocalStore::databasePath(platform.platform().folders.databases(),
                                        accountKey(service.address(), memberId));
    }

    // The requests of a method and path since the log was last cleared.
    qsizetype requests(const QByteArray &method, const QByteArray &path)
    {
        return server().logged(method, "/v1" + path).size();
    }

    // A delayed answer is timed from when the server got the request, so the clock may move only after that.
    void waitForRequests(const QByteArray &method, const QByteArray &path, qsizetype count = 1)
    {
        waitUntil([&] { return requests(method, path) >= count; });
    }

    ManualClock clock;
    TestPlatform platform;
    standin::StandInService service;
    QString organizationId;
    QString otherOrganizationId;
    QString aliceId;
    QString bobId;
    QString aliceElsewhereId;
    QString directId;
};

} // namespace dravik::test
