// The one avatar cache of the application across sessions: what one session fetched never shows in another.
#include "core/avatars/avatar_cache.h"
#include "session_fixture.h"

#include <QDir>

namespace dravik::test {
namespace {

using standin::Fault;

constexpr auto kAvatarRoute = "/v1/members/{member}/avatar";
const QByteArray kBobPicture = "png:bob";
const QByteArray kAlicePicture = "png:alice";

class SessionAvatarsTest : public SessionFixture {
protected:
    SessionAvatarsTest()
    {
        bobAvatar = domain().directory().setAvatar(bobId, kBobPicture, "image/png").value("avatar_id").toString();
        aliceAvatar = domain().directory().setAvatar(aliceId, kAlicePicture, "image/png").value("avatar_id").toString();
    }

    // As a screen loads a picture: with the session in place.
    static Task<std::optional<QByteArray>> load(AppState &state, const QString &memberId, const QString &avatarId)
    {
        return state.avatars().load(state.api().get(), state.userId(), memberId, avatarId);
    }

    qsizetype avatarRequests(const QString &memberId)
    {
        return requests("GET", "/members/" + memberId.toUtf8() + "/avatar");
    }

    QStringList diskFiles() const
    {
        QStringList files;
        QDir folder(platform.platform().folders.applicationSupport + "/avatar-cache");
        for (const auto &entry : folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::AllDirs))
            files += entry.fileName();
        return files;
    }

    QString bobAvatar;
    QString aliceAvatar;
};

TEST_F(SessionAvatarsTest, APictureOfOneSessionNeverShowsAfterSignOut)
{
    auto state = newState();
    signIn(*state);
    EXPECT_EQ(wait(load(*state, bobId, bobAvatar)), kBobPicture);
    EXPECT_FALSE(diskFiles().isEmpty());

    // A download still running at the sign-out shows nothing, and nothing of it is written.
    server().faultRoute("GET", kAvatarRoute, Fault::delayBy(1s));
    const auto late = load(*state, aliceId, aliceAvatar);
    waitForRequests("GET", "/members/" + aliceId.toUtf8() + "/avatar");
    wait(state->logout());
    clock.advance(1s);
    EXPECT_EQ(wait(valueOr(late)), std::nullopt);
    EXPECT_TRUE(diskFiles().isEmpty());
    EXPECT_EQ(wait(load(*state, bobId, bobAvatar)), std::nullopt);
    server().clearFaults();

    // The next account asks the service again for the very same picture.
    signIn(*state, "bob");
    server().clearLog();
    EXPECT_EQ(wait(load(*state, bobId, bobAvatar)), kBobPicture);
    EXPECT_EQ(avatarRequests(bobId), 1);
}

TEST_F(SessionAvatarsTest, ASwitchStartsAfreshAndAMissingPictureReloadsTheLists)
{
    auto state = newState();
    signIn(*state);
    ASSERT_EQ(wait(load(*state, bobId, bobAvatar)), kBobPicture);

    wait(state->switchOrganization(otherOrganizationId));
    server().clearLog();
    // Bob is not of this organization: the service has no picture of him for it, and the old one stays unseen.
    EXPECT_EQ(failure<ApiException>(load(*state, bobId, bobAvatar)).status(), 404);
    EXPECT_EQ(avatarRequests(bobId), 1);
    waitForRequests("GET", "/conversations");
    waitUntil([&] { return !state->refreshRunning(); });
}

TEST_F(SessionAvatarsTest, ADeletedMembersPictureIsForgotten)
{
    auto state = newState();
    signIn(*state);
    waitUntil([&] { return state->syncConnected(); });
    ASSERT_EQ(wait(load(*state, bobId, bobAvatar)), kBobPicture);

    domain().directory().deleteMember(bobId);
    waitUntil([&] { return state->isMemberDeleted(bobId) && !state->refreshRunning(); });
    server().clearLog();
    EXPECT_EQ(failure<ApiException>(load(*state, bobId, bobAvatar)).status(), 404);
    EXPECT_EQ(avatarRequests(bobId), 1);
}

} // namespace
} // namespace dravik::test
