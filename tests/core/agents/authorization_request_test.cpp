#include "base/json.h"
#include "core/agents/assignment_record.h"
#include "core/agents/authorization_request.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace dravik::test {
namespace {

TEST(AuthorizationRequest, ADenialCarriesTheSameDigestsAsAnAllow)
{
    const AuthorizationRequestRecord request(
        json::parseObject(R"({"id":"r","version":4,"operation_digest":"d1","authorization_session_id":"s"})"));
    const AuthorizationSessionRecord session(json::parseObject(R"({"id":"s"})"));
    const QRegularExpression shape(
        R"re(\A\{"expected_version":4,"operation_digest":"d1","approved_scope_digest":"d1",)re"
        R"re("authorization_session_id":"s","decision":"(allow|deny)","scope":"(once|)","client_decision_id":"[0-9a-f]{32}"\}\z)re");
    const QString allow = authorizationDecision(request, session, "once").text();
    const QString deny = authorizationDecision(request, session, "").text();
    EXPECT_TRUE(shape.match(allow).hasMatch()) << allow.toStdString();
    EXPECT_TRUE(shape.match(deny).hasMatch()) << deny.toStdString();
    EXPECT_TRUE(allow.contains(R"("decision":"allow","scope":"once")"));
    EXPECT_TRUE(deny.contains(R"("decision":"deny","scope":"")"));
}

TEST(AssignmentRecord, TheRouteFallsBackToWhatIsKnown)
{
    const QList<std::pair<const char *, QString>> cases = {
        {R"({"source_display_name":"小维","target_org_name":"远山","target_org_slug":"ys"})", "小维 → 远山"},
        {R"({"source_display_name":"小维","target_org_slug":"ys"})", "小维 → ys"},
        {R"({})", "员工 → 目标组织"},
    };
    for (const auto &[record, route] : cases)
        EXPECT_EQ(AgentAssignmentRecord(json::parseObject(record)).routeLine(), route) << record;
    EXPECT_EQ(AgentAssignmentRecord(json::parseObject(R"({"status":"on_hold"})")).statusLabel(), "on_hold");
}

} // namespace
} // namespace dravik::test
