/*
 * Checks the short list of organizations offered for switching, the form in which its ids are
 * stored, and the record of security prompts already shown. These are plain functions and one
 * small class, so no service, session or clock is needed. Choices are built from the listed
 * organizations, the remembered ids and the current id; stored text that cannot be read counts as
 * nothing remembered.
 */
#include "core/state/recent_organizations.h"
#include "core/state/secure_prompts.h"

#include "support/wait.h"

namespace dravik::test {
namespace {

using testing::ElementsAre;

QList<OrganizationRecord> organizations(const QStringList &ids)
{
    QList<OrganizationRecord> listed;
    for (const auto &id : ids)
        listed.append(OrganizationRecord(QJsonObject{{"id", id}, {"name", "组织" + id}}));
    return listed;
}

QStringList idsOf(const QList<OrganizationRecord> &records)
{
    QStringList ids;
    for (const auto &record : records)
        ids.append(record.id());
    return ids;
}

TEST(RecentOrganizations, LeadWithTheCurrentThenTheRememberedThatAreStillListed)
{
    const auto listed = organizations({"A", "B", "C", "D"});
    // C leads as the current one, B and A follow in remembered order, and X is skipped because it
    // is not listed. D is left out, as three is the limit.
    EXPECT_THAT(idsOf(recentOrganizationChoices(listed, {"B", "X", "A"}, "C")), ElementsAre("C", "B", "A"));
    EXPECT_THAT(idsOf(recentOrganizationChoices(listed, {}, "")), ElementsAre("A", "B", "C"));
    // A repeated id is offered once, and a current id that is not listed adds nothing.
    EXPECT_THAT(idsOf(recentOrganizationChoices(organizations({"A"}), {"A", "A"}, "Z")), ElementsAre("A"));

    // A later item of the same id replaces the earlier one; an item without an id is passed over.
    auto repeated = organizations({"A"});
    // The id is a number, not a string, so the record counts as having none.
    repeated.append(OrganizationRecord(QJsonObject{{"id", 7}}));
    repeated.append(OrganizationRecord(QJsonObject{{"id", "A"}, {"name", "新名"}}));
    const auto choices = recentOrganizationChoices(repeated, {}, "");
    ASSERT_EQ(choices.size(), 1);
    EXPECT_EQ(choices.first().name(), "新名");
}

TEST(RecentOrganizations, ReadWhatIsStoredLeniently)
{
    // Entries that are not strings are skipped, and the others keep their order.
    EXPECT_THAT(parseRecentOrganizationIds(R"(["b",3,null,"a"])"), ElementsAre("b", "a"));
    for (const auto &unreadable : {std::optional<QString>(), std::optional<QString>("{\"a\":1}"),
                                   std::optional<QString>("[\"a\""), std::optional<QString>("\"a\"")})
        EXPECT_TRUE(parseRecentOrganizationIds(unreadable).isEmpty());
    EXPECT_EQ(writeRecentOrganizationIds({"C", "B"}), R"(["C","B"])");
}

TEST(RecentOrganizations, AreKeptPerServiceAndUserWithPadding)
{
    // "https://a|u1" is 12 bytes, "https://a|u12" 13: the latter needs padding.
    EXPECT_EQ(recentOrganizationsKey("https://a", "u1"), "recent-orgs:aHR0cHM6Ly9hfHUx");
    // The 13th byte starts another group of four characters, so 16 characters become 20, the last
    // two being "=".
    EXPECT_EQ(recentOrganizationsKey("https://a", "u12"), "recent-orgs:aHR0cHM6Ly9hfHUxMg==");
}

TEST(SecurePrompts, OfferEachPromptOnceUntilRetriedOrForgotten)
{
    SecurePrompts prompts;
    EXPECT_TRUE(prompts.offer(1, "c", "r"));
    EXPECT_FALSE(prompts.offer(1, "c", "r"));
    // The number is part of the key: the same two ids under 2 are a new prompt.
    EXPECT_TRUE(prompts.offer(2, "c", "r"));

    // A retry under 3 does not release the prompt offered under 1; the number has to match as
    // well.
    prompts.retry(3, "c", "r");
    EXPECT_FALSE(prompts.offer(1, "c", "r"));
    prompts.retry(1, "c", "r");
    EXPECT_TRUE(prompts.offer(1, "c", "r"));

    // The ids are joined so that no two prompts share a key.
    EXPECT_TRUE(prompts.offer(1, "a", "bc"));
    // Plain joining would turn both pairs into "abc", and the second would be taken for a repeat.
    EXPECT_TRUE(prompts.offer(1, "ab", "c"));

    SecurePrompts window;
    // The loop runs to kMaxKeys inclusive, one key more than fits, so the last offer pushes out
    // the oldest, "0".
    for (int request = 0; request <= SecurePrompts::kMaxKeys; ++request)
        EXPECT_TRUE(window.offer(1, "c", QString::number(request)));
    EXPECT_TRUE(window.offer(1, "c", "0"));
    // The newest key of the loop is still remembered, although "0" was just added again.
    EXPECT_FALSE(window.offer(1, "c", QString::number(SecurePrompts::kMaxKeys)));
}

} // namespace
} // namespace dravik::test
