#include "core/state/directory.h"

#include "core/state/recent_organizations.h"
#include "signed_in_state.h"

namespace dravik::test {
namespace {

using testing::ElementsAre;

class DirectoryTest : public SignedInStateTest {
protected:
    dravik::Directory &directory() { return state().directory(); }
    standin::Directory &people() { return service.domain().directory(); }

    QStringList shortcutIds()
    {
        QStringList ids;
        for (const auto &organization : state().organizationShortcuts())
            ids.append(organization.id());
        return ids;
    }
};

TEST_F(DirectoryTest, OnlyAnAdministratorMayDeleteAnAgentOfTheirOwn)
{
    const MemberRecord agent(QJsonObject{{"id", "a"}, {"kind", "agent"}});
    const MemberRecord assigned(QJsonObject{{"id", "b"}, {"kind", "agent"}, {"source_agent_id", "elsewhere"}});
    const MemberRecord human(QJsonObject{{"id", "c"}, {"kind", "human"}});

    // Bob is no administrator here, so both changes fail with a StateError that carries the
    // message for the user.
    signIn("bob");
    EXPECT_FALSE(directory().canDeleteMember(agent));
    EXPECT_EQ(failure<StateError>(directory().updateMemberRole(aliceId, "member")).message(), "仅组织管理员可管理成员");
    EXPECT_EQ(failure<StateError>(directory().setAgentManager("a", bobId)).message(), "仅原组织管理员可设置领导");

    // Signing in again switches the same test to the administrator. An agent with a
    // source_agent_id and a human stay undeletable even then.
    signIn("alice");
    EXPECT_TRUE(directory().canDeleteMember(agent));
    EXPECT_FALSE(directory().canDeleteMember(assigned));
    EXPECT_FALSE(directory().canDeleteMember(human));
}

TEST_F(DirectoryTest, DeletingAnAgentTakesItOutForGood)
{
    const auto agentId =
        people().addMember({.organizationId = organizationId, .kind = "agent", .displayName = "小助手"});
    signIn();
    wait(state().refresh());
    ASSERT_TRUE(state().member(agentId));

    wait(directory().deleteMember(agentId));
    // The id is remembered as deleted, besides the member being gone from the state and from the
    // service.
    EXPECT_TRUE(state().isMemberDeleted(agentId));
    EXPECT_FALSE(state().member(agentId));
    EXPECT_FALSE(people().hasMember(agentId));
}

TEST_F(DirectoryTest, AppliesTheServicesAnswerToAMemberChange)
{
    signIn();
    wait(state().refresh());
    wait(directory().updateMemberRole(bobId, "admin"));
    // The test asks for no further refresh between the change and this check.
    EXPECT_EQ(state().member(bobId)->role(), "admin");

    wait(directory().updateDisplayName("王敏敏"));
    EXPECT_EQ(state().user()->displayName(), "王敏敏");
}

TEST_F(DirectoryTest, AnAvatarIsUploadedAndTakenBackByTheService)
{
    signIn();
    const auto path = platform.root.filePath("avatar.png");
    // updateAvatar() takes a path, so the picture has to exist as a real file.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(path, "PNG"));

    wait(directory().updateAvatar(path));
    const auto uploaded = state().user()->avatarId();
    EXPECT_TRUE(uploaded && !uploaded->isEmpty());
    EXPECT_EQ(uploaded, MemberRecord(domain().directory().member(aliceId)).avatarId());

    wait(directory().updateAvatar(std::nullopt));
    EXPECT_NE(state().user()->avatarId(), uploaded);
    // The expected value is read from the service, so the test doesn't fix what an avatar id looks
    // like after removal.
    EXPECT_EQ(state().user()->avatarId(), MemberRecord(domain().directory().member(aliceId)).avatarId());
}

TEST_F(DirectoryTest, AChangedPasswordEndsTheSession)
{
    signIn();
    wait(directory().changePassword(kPassword, "另一个足够长的密码"));
    EXPECT_FALSE(state().signedIn());
    EXPECT_TRUE(people().checkPassword(aliceId, "另一个足够长的密码"));
}

TEST_F(DirectoryTest, ShortcutsLeadWithTheCurrentOrganizationThenTheRecentOnes)
{
    QStringList organizations{organizationId};
    // Alice gets a member in each added organization. The new id is appended first because the
    // next line reads it back with last().
    for (const auto &slug : {"b", "c", "d"}) {
        organizations.append(people().addOrganization(QString("组织") + slug, slug));
        people().addMember({.organizationId = organizations.last(), .username = "alice"});
    }
    const auto a = organizations[0];
    const auto b = organizations[1];
    const auto c = organizations[2];
    signIn();
    const auto key = recentOrganizationsKey(service.address(), aliceId);
    // The stored order is c, gone, b. The current organization a goes to the front, the unknown id
    // drops out, and d stays away because it wasn't recent, which gives a, c, b.
    platform.storage->values[key] = writeRecentOrganizationIds({c, "gone", b});

    // Only the later of two loads shows and stores its choice.
    const auto earlier = directory().loadOrganizationShortcuts();
    // Both loads start before either is waited for, so they overlap.
    const auto later = directory().loadOrganizationShortcuts();
    wait(earlier);
    wait(later);
    EXPECT_THAT(shortcutIds(), ElementsAre(a, c, b));
    // The cleaned list is also written back, so the unknown id leaves the storage too.
    EXPECT_EQ(parseRecentOrganizationIds(platform.storage->values.value(key)), (QStringList{a, c, b}));
}

TEST_F(DirectoryTest, OffersEachSecurePromptOncePerSession)
{
    signIn();
    EXPECT_TRUE(directory().offerSecurePrompt("c", "r"));
    EXPECT_FALSE(directory().offerSecurePrompt("c", "r"));
    // A retry given the current session generation makes the same prompt available once more.
    directory().retrySecurePrompt("c", "r", state().sessionGeneration());
    EXPECT_TRUE(directory().offerSecurePrompt("c", "r"));
}

} // namespace
} // namespace dravik::test
