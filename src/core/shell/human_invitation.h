// An invitation for a human colleague, as an organization's administrator hands it out: a JSON text naming the
// service, the organization and a one-time token. It is read entirely on this device; nothing is sent to the service
// it names until the invitee confirms.
#pragma once

#include <QDateTime>
#include <QString>

namespace dravik {

class HumanInvitation {
public:
    // The whole text, before trimming, in UTF-16 units.
    static constexpr qsizetype kTextLimit = 16000;
    static constexpr qsizetype kSlugLimit = 200;
    static constexpr qsizetype kTokenLimit = 1024;
    static constexpr qsizetype kEnrollmentIdBytes = 32;

    // Fails with a FormatError of kInvalidMessage whatever is wrong with the text.
    static HumanInvitation parse(const QString &text);
    // 64 lower-case hexadecimal digits from a secure random source.
    static QString newEnrollmentId();

    static inline const QString kInvalidMessage = "这不是有效的真人同事邀请内容，请复制管理员提供的完整内容。";

    // Without trailing "/".
    const QString &serverAddress() const { return m_serverAddress; }
    const QString &organizationSlug() const { return m_organizationSlug; }
    // The slug when the invitation names no organization.
    const QString &organizationName() const { return m_organizationName; }
    const QString &inviteToken() const { return m_inviteToken; }
    // Empty when the invitation proposes none.
    const QString &displayName() const { return m_displayName; }
    const QDateTime &expiresAt() const { return m_expiresAt; }

    // Where the secure storage keeps the enrollment id of an attempt with this invitation, so that pasting it again,
    // even after a restart, continues the same enrollment.
    QString retryStorageKey() const;

private:
    HumanInvitation() = default;

    QString m_serverAddress;
    QString m_organizationSlug;
    QString m_organizationName;
    QString m_inviteToken;
    QString m_displayName;
    QDateTime m_expiresAt;
};

} // namespace dravik
