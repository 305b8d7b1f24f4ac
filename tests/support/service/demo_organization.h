// A believable organization to try the client on: a company with a tree of departments, colleagues and their
// managers, agents that answer, group and direct conversations with some days of history, the agents' tasks, and a
// second organization that the signed-in person also belongs to. Passwords are made afresh at every seeding.
#pragma once

#include "support/service/agent_replies.h"
#include "support/service/file_tree.h"
#include "support/service/service_domain.h"

#include <memory>

namespace dravik::standin {

struct DemoAccount {
    QString organizationName;
    QString slug;
    QString username;
    QString password;
    QString displayName;
    QString role;
};

struct DemoOrganization {
    // The administrator whom the demo signs in.
    QString userId;
    QString organizationId;
    QString otherOrganizationId;
    // Of both organizations.
    QStringList agentIds;
    // The members of the first organization by the short key the demo knows them by, such as "lin" or "xiaolan".
    QHash<QString, QString> memberIds;
    // Those one can sign in with; the first is the signed-in administrator.
    QList<DemoAccount> accounts;
    // An invitation for one more person into the first organization.
    QString inviteToken;
    // Keeps the agents answering while it lives.
    std::unique_ptr<AgentReplies> replies;
};

DemoOrganization seedDemoOrganization(ServiceDomain &domain);
// What the first organization's agents ask of the signed-in administrator, and the connections page's records.
void seedDemoOversight(ServiceDomain &domain, const DemoOrganization &demo);
// Invitations for people in every state and agents' runtime metadata, for the administration screens.
void seedDemoAdministration(ServiceDomain &domain, const DemoOrganization &demo);
// The organization's shared files: a few folders with documents, a picture and files with several versions.
void seedDemoFiles(FileTree &tree, const QString &organizationId);
// A small bar chart as PNG, drawn in code so that the demo carries no picture files.
QByteArray demoChart();

} // namespace dravik::standin
