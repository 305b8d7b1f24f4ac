// The stand-in service's people: organizations, their members (human and agent), sign-in names and passwords, bearer
// tokens and departments. A person signs in with one name and password in every organization they belong to, and is
// a different member in each.
#pragma once

#include "support/service/event_log.h"

#include <QHash>
#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace dravik::standin {

struct MemberSeed {
    QString organizationId;
    // "human" or "agent".
    QString kind = "human";
    // The sign-in name; the same name in another organization is the same person. Empty: cannot sign in.
    QString username;
    // Kept for the person on their first membership. Empty: cannot sign in.
    QString password;
    QString displayName;
    QString role = "member";
    // Empty: one is made up.
    QString id;
    // Further keys of the record, or replacements of the usual ones (online, department_id, manager_id...).
    QJsonObject extra;
};

class Directory {
public:
    explicit Directory(EventLog &events);

    // Seeding: these tell nobody.
    QString addOrganization(const QString &name, const QString &slug, QString id = {});
    QString addMember(MemberSeed seed);
    QString addDepartment(const QString &organizationId, const QString &name,
                          const std::optional<QString> &parentId = std::nullopt, QString id = {});
    // Device history is offered when it is 1.
    void setHistoryPolicy(const QString &organizationId, int version);

    // Changes made as the service makes them, each told to the organization's members.
    QJsonObject updateMember(const QString &memberId, const QJsonObject &changes);
    QJsonObject updateMemberSilently(const QString &memberId, const QJsonObject &changes);
    void deleteMember(const QString &memberId);
    // Department writes, told to the organization as "departments.changed". The parent must exist and lie outside
    // the department's own branch; a department with members or sub-departments is not deleted (409).
    QString createDepartment(const QString &organizationId, const QString &name, const QString &parentId);
    void updateDepartment(const QString &organizationId, const QString &departmentId, const QString &name,
                          const QString &parentId);
    void deleteDepartment(const QString &organizationId, const QString &departmentId);

    QString issueToken(const QString &memberId);
    void revokeToken(const QString &token);
    // Nothing for an unknown or revoked token, or for a deleted member.
    std::optional<QString> memberOfToken(const QString &token) const;
    QStringList tokensOf(const QString &memberId) const;

    // The member's own picture, with its media type; a new one gets a new "avatar_id", told to everyone.
    QJsonObject setAvatar(const QString &memberId, const QByteArray &image, const QByteArray &mediaType);
    QJsonObject removeAvatar(const QString &memberId);
    // Nothing when the member has no picture.
    std::optional<std::pair<QByteArray, QByteArray>> avatar(const QString &memberId) const;

    // The member who signs in so; refused as 401 otherwise.
    QString signIn(const QString &slug, const QString &username, const QString &password) const;
    bool checkPassword(const QString &memberId, const QString &password) const;
    void setPassword(const QString &memberId, const QString &password);
    // The same person's member in another organization.
    std::optional<QString> membershipIn(const QString &memberId, const QString &organizationId) const;

    bool hasMember(const QString &memberId) const;
    // Refused as 404 when there is no such member.
    QJsonObject member(const QString &memberId) const;
    QString organizationOf(const QString &memberId) const;
    bool hasOrganization(const QString &organizationId) const;
    QJsonObject organization(const QString &organizationId) const;
    QStringList memberIds(const QString &organizationId) const;
    QList<QJsonObject> members(const QString &organizationId) const;
    // The organizations the member's person belongs to, each with "user_id" and "role" there.
    QList<QJsonObject> organizationsOf(const QString &memberId) const;
    QList<QJsonObject> departments(const QString &organizationId) const;
    bool hasDepartment(const QString &organizationId, const QString &departmentId) const;
    // Whether anyone, in any organization, signs in with the name.
    bool hasUsername(const QString &username) const;
    int historyPolicy(const QString &organizationId) const;

    // Appends the event to the log of every member of the organization.
    void tellOrganization(const QString &organizationId, const QString &type, const QJsonObject &data);

private:
    struct Member {
        QString organizationId;
        QString username;
        QJsonObject record;
    };

    struct Organization {
        QJsonObject record;
        QStringList memberIds;
        QList<QJsonObject> departments;
        int historyPolicy = 0;
    };

    QString madeUp(const char *prefix);
    // Refuses a parent that is missing, or the department itself or one below it.
    void checkParent(const QString &organizationId, const QString &departmentId, const QString &parentId) const;

    EventLog &m_events;
    QHash<QString, Organization> m_organizations;
    QStringList m_organizationOrder;
    QHash<QString, Member> m_members;
    QHash<QString, QString> m_passwords;
    QHash<QString, QString> m_tokens;
    // By member: the image and its media type.
    QHash<QString, std::pair<QByteArray, QByteArray>> m_avatars;
    qint64 m_lastId = 0;
};

} // namespace dravik::standin
