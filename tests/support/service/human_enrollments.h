// The stand-in's invitations for people to join an organization. Each is good for one account: the first enrollment
// id that redeems it makes the account, and that id may come again, as a client's retry does, for the same account.
// Administrators create them with a name and a department, list them with their state, and revoke them.
#pragma once

#include "support/service/directory.h"

#include <QDateTime>

namespace dravik::standin {

struct EnrollmentRequest {
    QString inviteToken;
    QString enrollmentId;
    QString username;
    QString displayName;
    QString password;
};

struct InvitationRequest {
    QString organizationId;
    QString displayName;
    // Empty for none.
    QString departmentId;
    qint64 hours = 24;
    // Where the invitee's client signs up, as the invitation text names it.
    QString serverAddress;
};

class HumanEnrollments {
public:
    explicit HumanEnrollments(Directory &directory);

    // A new invitation into the organization, without expiry; returns its token.
    QString invite(const QString &organizationId);
    // A new invitation as an administrator makes it: its record with the one-time "invitation_text".
    QJsonObject create(const InvitationRequest &request);
    // The organization's invitations made by create(), oldest first, without their texts.
    QList<QJsonObject> list(const QString &organizationId) const;
    // Refuses an invitation of another organization as unknown (404).
    void revoke(const QString &organizationId, const QString &invitationId);
    // The token of an invitation made by create(), for tests.
    QString tokenOf(const QString &invitationId) const;
    // The organization of the account that the request made or had made; refuses an unknown, spent, revoked or
    // expired invitation.
    QString enroll(const EnrollmentRequest &request);

private:
    struct Invitation {
        QString organizationId;
        // Empty for those made by invite().
        QString id;
        QString displayName;
        QString departmentId;
        // Invalid: never expires.
        QDateTime expiresAt;
        QDateTime usedAt;
        QDateTime revokedAt;
        // Empty until redeemed.
        QString enrollmentId;
    };

    static QJsonObject record(const Invitation &invitation);

    Directory &m_directory;
    QHash<QString, Invitation> m_invitations;
    // Tokens of created invitations, oldest first.
    QStringList m_created;
    qint64 m_lastId = 0;
};

} // namespace dravik::standin
