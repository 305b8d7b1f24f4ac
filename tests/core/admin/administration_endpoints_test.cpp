// The stand-in's administration endpoints are as strict as the service: only an administrator may call them, and
// what they are sent is checked.
#include "../../ui/common/avatar_fixture.h"

#include "base/errors.h"
#include "core/api/api.h"

namespace dravik::test {

namespace {

class AdministrationEndpointsTest : public AvatarFixture {
protected:
    // Reduces a request to its status so that refusals can be compared directly. Any success
    // counts as 200, whatever its exact code, and an error other than ApiException is passed on
    // and fails the test.
    int statusOf(const QByteArray &method, const ApiPath &path, std::optional<OrderedJson> body = std::nullopt)
    {
        try {
            wait(state().api()->request(method, path, std::move(body)));
            return 200;
        } catch (const ApiException &error) {
            return error.status();
        }
    }
};

TEST_F(AdministrationEndpointsTest, OnlyAnAdministratorMayCallThem)
{
    signIn("bob");
    // The same body is accepted from another account in the next test, so the 403 comes from who
    // is asking and not from what is sent.
    const OrderedJson department{{"name", "研发部"}, {"parent_id", ""}};
    EXPECT_EQ(statusOf("POST", ApiPath("departments"), department), 403);
    EXPECT_EQ(
        statusOf("POST", ApiPath("members"), OrderedJson{{"username", "x"}, {"display_name", "x"}, {"kind", "agent"}}),
        403);
    EXPECT_EQ(
        statusOf("POST", ApiPath("human-invitations"), OrderedJson{{"display_name", ""}, {"expires_in_hours", 24}}),
        403);
    EXPECT_EQ(statusOf("GET", ApiPath("human-invitations")), 403);
    EXPECT_EQ(statusOf("GET", ApiPath("members") / m_agentId / "runtime-metadata"), 403);
    // A refusal must also leave no trace: the rejected department was not stored.
    EXPECT_TRUE(domain().directory().departments(m_organizationId).isEmpty());
}

TEST_F(AdministrationEndpointsTest, WhatTheySendIsChecked)
{
    signIn();
    const auto dept = [](const QString &name, const QString &parent) {
        return OrderedJson{{"name", name}, {"parent_id", parent}};
    };
    // The first three requests each differ in one respect from the accepted one after them: a
    // leading space, a name of 101 letters, and a parent that does not exist.
    EXPECT_EQ(statusOf("POST", ApiPath("departments"), dept(" 研发部", "")), 400) << "untrimmed";
    EXPECT_EQ(statusOf("POST", ApiPath("departments"), dept(QString(101, 'a'), "")), 400);
    EXPECT_EQ(statusOf("POST", ApiPath("departments"), dept("研发部", "missing")), 400);
    EXPECT_EQ(statusOf("POST", ApiPath("departments"), dept("研发部", "")), 200);
    // The refused requests stored nothing, so the first department is the one just created.
    const QString id = domain().directory().departments(m_organizationId).first().value("id").toString();
    EXPECT_EQ(statusOf("PATCH", ApiPath("departments") / id, dept("研发部", id)), 400) << "its own parent";
    // Differs from the invitation in the previous test by its 0 hours in place of 24, so the
    // lifetime is what gets refused.
    EXPECT_EQ(
        statusOf("POST", ApiPath("human-invitations"), OrderedJson{{"display_name", ""}, {"expires_in_hours", 0}}),
        400);
    EXPECT_EQ(statusOf("POST", ApiPath("members"),
                       OrderedJson{{"username", "x"}, {"display_name", "x"}, {"kind", "agent"}, {"password", "p"}}),
              400)
        << "an agent has no password";
    // The target decides here: for a person the answer is 404, not the 400 given for a bad body.
    EXPECT_EQ(statusOf("PATCH", ApiPath("members") / m_bobId / "runtime-metadata",
                       OrderedJson{{"host_name", ""}, {"host_version", ""}, {"model", ""}}),
              404)
        << "a person has no runtime";
    // An agent does have this metadata, so the 400 is down to the host name of 81 characters.
    EXPECT_EQ(statusOf("PATCH", ApiPath("members") / m_agentId / "runtime-metadata",
                       OrderedJson{{"host_name", QString(81, 'h')}, {"host_version", ""}, {"model", ""}}),
              400);
}

} // namespace

} // namespace dravik::test
