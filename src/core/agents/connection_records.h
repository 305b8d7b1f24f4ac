// The records of the connections page, one list a tab, and the texts their cards show: a title, detail lines and a
// state label. Every value read from a record is shown in its text form, so a missing one reads "null".
#pragma once

#include "base/record.h"

#include <QList>

namespace dravik {

enum class ConnectionTab {
    Connections,
    Contacts,
    MailJobs,
    MailRules,
    MailRuns,
    Sessions,
    Grants,
    Audit,
    Hosts,
};

struct ConnectionTabInfo {
    ConnectionTab tab;
    // Also the path of the tab's list.
    const char *key;
    QString label;
};

// In the order of the tab bar and of loading.
const QList<ConnectionTabInfo> &connectionTabs();

// What every tab's record may carry.
class ConnectionTabRecord : public Record {
public:
    using Record::Record;

    QString id() const;
    bool revoked() const;
    // "active" when the record has no state.
    QString state() const;
    QString stateLabel() const;
    // A value in its text form.
    QString shown(const char *key) const;
};

class CredentialConnectionRecord : public ConnectionTabRecord {
public:
    using ConnectionTabRecord::ConnectionTabRecord;

    static inline const QString kWebSite = "https://pellor.com";

    QString provider() const;
    std::optional<QString> alias() const;
    bool saved() const;
    QJsonValue credentialVersion() const;
};

class CredentialContactRecord : public ConnectionTabRecord {
public:
    using ConnectionTabRecord::ConnectionTabRecord;

    QString agentId() const;
    QString agentOrgId() const;
    QString ownerId() const;
};

class MailJobRecord : public ConnectionTabRecord {
public:
    using ConnectionTabRecord::ConnectionTabRecord;

    bool sends() const;
    QJsonValue revision() const;
};

class MailRuleRecord : public ConnectionTabRecord {
public:
    using ConnectionTabRecord::ConnectionTabRecord;

    QString connectionId() const;
    QStringList recipients() const;
    std::optional<QString> subject() const;
    QString body() const;
    std::optional<QString> expiresAt() const;
    QJsonValue revision() const;
};

class CredentialHostRecord : public ConnectionTabRecord {
public:
    using ConnectionTabRecord::ConnectionTabRecord;

    QJsonValue keyVersion() const;
};

QString auditLabel(const QString &event);
QString connectionRecordTitle(ConnectionTab tab, const ConnectionTabRecord &record);
QString connectionRecordDetails(ConnectionTab tab, const ConnectionTabRecord &record);

} // namespace dravik
