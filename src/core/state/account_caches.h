// Which account databases outlive a full sign-out. Every account whose store was opened on this device is
// remembered; a clean-up deletes the databases of those not enrolled in device history, whose history can't be
// fetched again from the user's other devices.
#pragma once

#include "base/task.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

namespace dravik {

class SecureStorage;

// The name of an account's database and of its entries in the lists below.
QString accountKey(const QString &server, const QString &userId);

class AccountCaches : public QObject {
public:
    AccountCaches(std::shared_ptr<SecureStorage> storage, QString databasesFolder);

    // Remembers the account and where its database is.
    Task<> registerStore(QString key, QString databasePath);
    // A database that a sign-out has just closed, for the clean-up to delete.
    void noteClosed(const QString &databasePath) { m_closedPaths.insert(databasePath); }
    Task<> enroll(QString key);

    // The remembered accounts; a list that doesn't read as one counts as empty.
    Task<QStringList> cachedAccounts();
    // Deletes the databases of the remembered accounts that are not enrolled, but for the spared one, whose sign-in
    // is under way. Afterwards only the enrolled accounts are remembered. When the enrolled list can't be read as
    // one, nothing is deleted.
    Task<> clear(QString sparedKey = {});

private:
    QString databasePath(const QString &key) const;

    std::shared_ptr<SecureStorage> m_storage;
    QString m_databasesFolder;
    QHash<QString, QString> m_paths;
    QSet<QString> m_closedPaths;
};

} // namespace dravik
