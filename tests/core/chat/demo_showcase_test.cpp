// The demo's showcase group holds one message of each kind the client draws, each in a form the client reads.
#include "core/chat/content_plan.h"
#include "support/service/demo_showcase.h"

#include <gtest/gtest.h>

#include <QSet>

namespace dravik::test {
namespace {

// Runs the seeded messages through the client's own planner, so it fails when a kind is missing
// and also when a message is malformed.
TEST(DemoShowcase, HoldsEveryKindTheClientDrawsAndNothingItCannotShow)
{
    standin::StandInService service;
    const auto demo = standin::seedDemoOrganization(service.domain());
    // Builds on the organization seeded just before, whose user is the one checked for membership
    // below.
    const QString id = standin::seedDemoShowcase(service, demo);
    ASSERT_TRUE(service.domain().conversations().isMember(id, demo.userId));

    QSet<ContentKind> kinds;
    // With no local copies, an expired attachment is planned as Expired, a kind the expected set
    // asks for.
    const auto hasCopy = [](const QString &, qint64) { return false; };
    for (const QJsonObject &message : service.domain().conversations().messages(id)) {
        const auto kind = planContent(MessageRecord(message), {.hasLocalCopy = hasCopy, .canOpenMergedForward = true});
        EXPECT_NE(kind, ContentKind::Unsupported) << message.value("kind").toString().toStdString();
        // A set, so the group may hold several messages of one kind.
        kinds.insert(kind);
        // An agent's request names a record the service holds, so that its card can read it.
        const QJsonObject body = message.value("body").toObject();
        if (kind == ContentKind::SecureInput)
            EXPECT_FALSE(service.agentInputs().secureInput(body.value("request_id").toString()).isEmpty());
        if (kind == ContentKind::AuthorizationRequest)
            EXPECT_TRUE(service.domain().agentOversight().hasRequest(body.value("request_id").toString()));
        if (kind == ContentKind::AssignmentApproval)
            EXPECT_TRUE(service.domain().agentOversight().hasAssignment(body.value("assignment_id").toString()));
    }
    // Compared for equality, so an extra kind fails as well as a missing one. CredentialInput and
    // AssignmentUnavailable are left out: a secure input of protocol version 2 or an assignment
    // without a usable id would fail here.
    const QSet<ContentKind> expected{ContentKind::Text,
                                     ContentKind::Markdown,
                                     ContentKind::Media,
                                     ContentKind::File,
                                     ContentKind::Voice,
                                     ContentKind::Card,
                                     ContentKind::MergedForward,
                                     ContentKind::Secret,
                                     ContentKind::SecureInput,
                                     ContentKind::AuthorizationRequest,
                                     ContentKind::AssignmentApproval,
                                     ContentKind::Expired};
    EXPECT_EQ(kinds, expected);
}

} // namespace
} // namespace dravik::test
