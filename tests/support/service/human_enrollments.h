// The stand-in's invitations for people to join an organization. Each is good for one account: the first enrollment
// id that redeems it makes the account, and that id may come again, as a client's retry does, for the same account.
#pragma once

#include "support/service/directory.h"

namespace dravik::standin {

struct EnrollmentRequest {
    QString inviteToken;
    QString enrollmentId;
    QString username;
    QString displayName;
    QString password;
};

class HumanEnrollments {
public:
    explicit HumanEnrollments(Directory &directory);

    // A new invitation into the organization; returns its token.
    QString invite(const QString &organizationId);
    // The organization of the account that the request made or had made; refuses an unknown or spent invitation.
    QString enroll(const EnrollmentRequest &request);

private:
    struct Invitation {
        QString organizationId;
        // Empty until redeemed.
        QString enrollmentId;
    };

    Directory &m_directory;
    QHash<QString, Invitation> m_invitations;
};

} // namespace dravik::standin
