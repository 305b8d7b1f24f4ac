#include "support/service/demo_agent_inputs.h"

#include "core/agents/secure_forms.h"

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

// The demo's forms are ones the client accepts, so that trying them shows the whole exchange.
TEST(DemoAgentInputs, TheClientAcceptsEveryFormOfTheDemo)
{
    standin::ServiceDomain domain;
    standin::AgentInputs inputs(domain.conversations());
    const standin::DemoOrganization demo = standin::seedDemoOrganization(domain);
    const QString conversationId = standin::seedDemoAgentInputs(domain, inputs, demo);

    QStringList schemas;
    int secureInputs = 0;
    for (const QJsonObject &message : domain.conversations().messages(conversationId)) {
        if (message.value("kind") != "secure_input")
            continue;
        const QJsonObject body = message.value("body").toObject();
        const QString id = body.value("request_id").toString();
        EXPECT_EQ(id.size(), 32);
        if (body.value("protocol_version") == 2) {
            const CredentialForm form(inputs.credentialForm(id));
            EXPECT_NO_THROW(verifyCredentialForm(form)) << form.schema().toStdString();
            EXPECT_EQ(form.ownerId(), demo.userId);
            schemas.append(form.schema());
        } else {
            EXPECT_NO_THROW(sealSecureInput(SecureInputRequest(inputs.secureInput(id)), "口令"));
            ++secureInputs;
        }
    }
    EXPECT_EQ(secureInputs, 1);
    EXPECT_EQ(schemas, QStringList({"password_pair", "api_key", "otp"}));
}

} // namespace
} // namespace dravik::test
