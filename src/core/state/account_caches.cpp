/*
 * Keeps two JSON lists of account keys in secure storage, one of accounts whose store was opened
 * here and one of enrolled accounts, and deletes the databases that enrolment doesn't protect.
 * registerStore and noteClosed gather paths in memory, and clear joins them with the stored lists
 * to decide which files go. Those paths last only for the run, so a key registered in an earlier
 * one gets its path from the databases folder.
 */
#include "core/state/account_caches.h"

#include "base/async.h"
#include "base/json.h"
#include "base/text.h"
#include "core/store/local_store.h"
#include "platform/secure_storage.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace dravik {

namespace {

const QString kCachedAccountsKey = "organization_cache_accounts_v1";
const QString kEnrolledAccountsKey = "terminal_history_accounts_v1";

// Only such keys are ever opened or deleted, so no stored text can name a path outside the databases folder.
bool isSafeKey(const QString &key)
{
    // The anchors cover the whole text, a trailing newline included, so "ab_1" passes while an
    // empty key, "../x" and "a.b" don't.
    static const QRegularExpression pattern("\\A[a-zA-Z0-9_-]+\\z");
    return pattern.match(key).hasMatch();
}

// Nothing when the stored text is not a JSON array of texts. A missing key is an empty list.
std::optional<QStringList> parseKeys(const std::optional<QString> &stored)
{
    if (!stored)
        return QStringList();
    QJsonValue parsed;
    try {
        parsed = json::parse(stored->toUtf8());
    } catch (const FormatError &) {
        return std::nullopt;
    }
    if (!parsed.isArray())
        return std::nullopt;
    QStringList keys;
    for (const auto &item : parsed.toArray()) {
        if (!item.isString())
            return std::nullopt;
        // A repeated key keeps its first place: ["a","b","a"] gives a, b.
        if (!keys.contains(item.toString()))
            keys.append(item.toString());
    }
    return keys;
}

QString writeKeys(const QStringList &keys)
{
    return QString::fromUtf8(json::write(QJsonArray::fromStringList(keys)));
}

} // namespace

QString accountKey(const QString &server, const QString &userId)
{
    // The server is part of the key, so the same user id on two servers gives two accounts.
    return base64Url((server + "|" + userId).toUtf8());
}

AccountCaches::AccountCaches(std::shared_ptr<SecureStorage> storage, QString databasesFolder)
    : m_storage(std::move(storage))
    , m_databasesFolder(std::move(databasesFolder))
{
}

Task<> AccountCaches::registerStore(QString key, QString databasePath)
{
    // Noted before the early return below, because clear needs the path of an already remembered
    // account too.
    m_paths.insert(key, databasePath);
    auto keys = co_await cachedAccounts();
    if (keys.contains(key))
        co_return;
    keys.append(key);
    co_await m_storage->write(kCachedAccountsKey, writeKeys(keys));
}

Task<> AccountCaches::enroll(QString key)
{
    const auto keys = parseKeys(co_await m_storage->read(kEnrolledAccountsKey));
    // Rewriting a list that can't be read would drop the enrolment of every other account.
    if (!keys || keys->contains(key))
        co_return;
    co_await m_storage->write(kEnrolledAccountsKey, writeKeys(*keys + QStringList{key}));
}

Task<QStringList> AccountCaches::cachedAccounts()
{
    co_return parseKeys(co_await m_storage->read(kCachedAccountsKey)).value_or(QStringList());
}

Task<> AccountCaches::clear(QString sparedKey)
{
    const auto enrolled = parseKeys(co_await m_storage->read(kEnrolledAccountsKey));
    if (!enrolled)
        co_return;
    const auto cached = co_await cachedAccounts();
    QSet<QString> protectedPaths;
    for (const auto &key : *enrolled + QStringList{sparedKey}) {
        // Protection goes by path, since noteClosed records paths without their keys. The default
        // spared key is empty, fails isSafeKey and protects nothing.
        if (isSafeKey(key))
            protectedPaths.insert(m_paths.value(key, databasePath(key)));
    }
    for (const auto &key : cached) {
        if (isSafeKey(key) && !enrolled->contains(key) && key != sparedKey)
            m_closedPaths.insert(m_paths.value(key, databasePath(key)));
    }
    for (const auto &path : std::as_const(m_closedPaths)) {
        if (!protectedPaths.contains(path))
            co_await settled(LocalStore::deleteDatabase(path));
    }
    m_closedPaths.clear();
    m_paths.clear();
    // With a, b and c cached, a enrolled and c spared, b's database goes and a, c are written
    // back.
    auto remembered = *enrolled;
    if (cached.contains(sparedKey) && !remembered.contains(sparedKey))
        remembered.append(sparedKey);
    co_await m_storage->write(kCachedAccountsKey, writeKeys(remembered));
}

QString AccountCaches::databasePath(const QString &key) const
{
    return LocalStore::databasePath(m_databasesFolder, key);
}

} // namespace dravik
