// The validity snapshot of management screens, against real sessions of the stand-in service.
#include "core/state/organization_scope.h"
#include "signed_in_state.h"

namespace dravik::test {
namespace {

using standin::Fault;

class OrganizationScopeTest : public SignedInStateTest {
protected:
    // Returns once the state itself shows the new role of aliceId, so a scope can be checked right
    // after the call. The refresh is started but not waited for, because the event may bring the
    // role first.
    void changeRole(const QString &role)
    {
        domain().directory().updateMember(aliceId, {{"role", role}});
        // The change reaches the state by its event, or by this refresh, whichever comes first.
        const auto refreshed = state().refresh();
        waitUntil([&] { return state().user()->role() == role; });
    }
};

TEST_F(OrganizationScopeTest, HoldsForTheSessionItWasTakenIn)
{
    start();
    // With no session to match when it is taken, this scope stays invalid even after the sign-in
    // below.
    const OrganizationScope signedOut(state());
    EXPECT_FALSE(signedOut.current());
    signIn();
    EXPECT_FALSE(signedOut.current());
    EXPECT_FALSE(signedOut.canManage());

    const OrganizationScope admin(state());
    EXPECT_TRUE(admin.current());
    EXPECT_TRUE(admin.canManage());

    wait(state().logout());
    signIn("bob");
    const OrganizationScope member(state());
    EXPECT_FALSE(admin.current());
    EXPECT_TRUE(member.current());
    EXPECT_FALSE(member.canManage());
}

TEST_F(OrganizationScopeTest, ADemotionEndsTheRightToManageForGood)
{
    signIn();
    const OrganizationScope scope(state());

    changeRole("member");
    EXPECT_TRUE(scope.current());
    EXPECT_FALSE(scope.canManage());

    // Being admin again does not revive the old scope; only one taken after the promotion may
    // manage.
    changeRole("admin");
    EXPECT_FALSE(scope.canManage());
    EXPECT_TRUE(OrganizationScope(state()).canManage());
}

TEST_F(OrganizationScopeTest, NoScopeOutlivesAnOrganizationSwitch)
{
    signIn();
    const OrganizationScope scope(state());
    // The delay holds the switch open long enough to take a scope in the middle of it, which is
    // current neither then nor afterwards.
    server().faultRoute("POST", "/v1/organizations/{id}/switch", Fault::delayBy(1s));
    const auto switched = state().switchOrganization(otherOrganizationId);
    EXPECT_TRUE(state().switchingOrganization());
    const OrganizationScope during(state());
    EXPECT_FALSE(scope.current());
    EXPECT_FALSE(scope.canManage());
    EXPECT_FALSE(during.current());

    // The request has to arrive before the clock moves: a delay that starts after the advance
    // would not run out, and the wait for the switch would not end.
    waitUntil([&] {
        return !server().logged("POST", "/v1/organizations/" + otherOrganizationId.toUtf8() + "/switch").isEmpty();
    });
    clock.advance(1s);
    wait(switched);
    EXPECT_FALSE(scope.current());
    EXPECT_FALSE(during.current());
    EXPECT_TRUE(OrganizationScope(state()).current());
}

} // namespace
} // namespace dravik::test
