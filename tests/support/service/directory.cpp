/*
 * Holds organizations, members, passwords, tokens and avatars in memory, and spreads changes by
 * writing one event for each member of the organization. A member belongs to one organization,
 * while a password hangs on the sign-in name, which is also what links one person's members across
 * organizations. Member ids are kept twice, as keys of m_members and in the organization's ordered
 * list, so adding and deleting must touch both. An organization has to be added before its members
 * and departments. Refusals are thrown as DomainRefusal, and the department writes throw before
 * they change anything.
 */
#include "support/service/directory.h"

#include "base/ids.h"
#include "support/service/domain_refusal.h"

namespace dravik::standin {

namespace {

constexpr qsizetype kTokenBytes = 24;
constexpr qsizetype kAvatarIdBytes = 8;

const QString kWrongCredentials = "组织、用户名或密码错误";

} // namespace

Directory::Directory(EventLog &events)
    : m_events(events)
{
}

QString Directory::madeUp(const char *prefix)
{
    // One counter serves all prefixes, so the numbers do not restart for each kind: an
    // organization and then a person become org-1 and user-2. Ids chosen by hand should not take
    // this form, as no clash is looked for.
    return QString::fromLatin1(prefix) + "-" + QString::number(++m_lastId);
}

QString Directory::addOrganization(const QString &name, const QString &slug, QString id)
{
    if (id.isEmpty())
        id = madeUp("org");
    Organization organization;
    organization.record = {{"id", id}, {"name", name}, {"slug", slug}};
    m_organizations.insert(id, organization);
    // The hash has no stable order; this list gives signIn() and organizationsOf() the order of
    // adding. The id must be new, or it would be listed twice.
    m_organizationOrder.append(id);
    return id;
}

QString Directory::addMember(MemberSeed seed)
{
    // Checked in debug builds only. Without the organization, the operator[] further down would
    // quietly create an empty one under that id.
    Q_ASSERT(m_organizations.contains(seed.organizationId));
    if (seed.id.isEmpty())
        seed.id = madeUp(seed.kind == "agent" ? "agent" : "user");
    QJsonObject record{
        {"id", seed.id},
        {"kind", seed.kind},
        {"role", seed.role},
        {"display_name", seed.displayName.isEmpty() ? seed.username : seed.displayName},
        {"username", seed.username},
        {"avatar_id", QJsonValue::Null},
        {"department_id", QJsonValue::Null},
        {"manager_id", QJsonValue::Null},
        {"source_agent_id", QJsonValue::Null},
        {"realtime_audio", false},
        {"online", false},
        {"last_seen", QJsonValue::Null},
    };
    if (seed.kind == "agent") {
        record.insert("tool_connected", false);
        record.insert("auto_reply_ready", false);
    }
    // Applied last, so extra wins over the defaults above. It reaches only the record: the key in
    // m_members, the organization and the sign-in name still come from the seed.
    for (auto key = seed.extra.begin(); key != seed.extra.end(); ++key)
        record.insert(key.key(), key.value());
    // The first password stored for a name stays. Someone seeded with one password here and
    // another in a second organization signs in to both with the first. An empty first password
    // also counts as stored and blocks sign-in until setPassword() is called.
    if (!seed.username.isEmpty() && !m_passwords.contains(seed.username))
        m_passwords.insert(seed.username, seed.password);
    m_members.insert(seed.id, {seed.organizationId, seed.username, record});
    m_organizations[seed.organizationId].memberIds.append(seed.id);
    return seed.id;
}

QString Directory::addDepartment(const QString &organizationId, const QString &name,
                                 const std::optional<QString> &parentId, QString id)
{
    if (id.isEmpty())
        id = madeUp("dept");
    // Only a missing parent becomes null; an empty string would be stored as it is, which is why
    // createDepartment() turns it into nullopt first. The parent's existence is not checked here.
    const QJsonValue parent = parentId ? QJsonValue(*parentId) : QJsonValue(QJsonValue::Null);
    m_organizations[organizationId].departments.append({{"id", id}, {"name", name}, {"parent_id", parent}});
    return id;
}

QString Directory::createDepartment(const QString &organizationId, const QString &name, const QString &parentId)
{
    // The department has no id yet, so an empty one is passed. The walk stops at an empty id
    // before comparing, so only the parent's existence can cause a refusal.
    checkParent(organizationId, {}, parentId);
    const auto id = addDepartment(organizationId, name, parentId.isEmpty() ? std::nullopt : std::optional(parentId));
    tellOrganization(organizationId, "departments.changed", {{"id", id}});
    return id;
}

void Directory::updateDepartment(const QString &organizationId, const QString &departmentId, const QString &name,
                                 const QString &parentId)
{
    if (!hasDepartment(organizationId, departmentId))
        throw DomainRefusal::notFound("部门不存在");
    // Comes before the loop, so a refused move leaves the old name in place too.
    checkParent(organizationId, departmentId, parentId);
    for (auto &department : m_organizations[organizationId].departments) {
        if (department.value("id").toString() != departmentId)
            continue;
        department.insert("name", name);
        // Name and parent are both replaced on each call; an empty parentId moves the department
        // to the top level.
        department.insert("parent_id", parentId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(parentId));
    }
    tellOrganization(organizationId, "departments.changed", {{"id", departmentId}});
}

void Directory::deleteDepartment(const QString &organizationId, const QString &departmentId)
{
    if (!hasDepartment(organizationId, departmentId))
        throw DomainRefusal::notFound("部门不存在");
    auto &organization = m_organizations[organizationId];
    // Sub-departments and members are both looked for before anything is removed. Otherwise their
    // parent_id or department_id would point to a department that is gone.
    for (const auto &department : organization.departments) {
        if (department.value("parent_id").toString() == departmentId)
            throw DomainRefusal::conflict("department_not_empty", "请先移走子部门");
    }
    for (const auto &memberId : organization.memberIds) {
        if (m_members[memberId].record.value("department_id").toString() == departmentId)
            throw DomainRefusal::conflict("department_not_empty", "请先移走部门成员");
    }
    organization.departments.removeIf(
        [&](const QJsonObject &department) { return department.value("id").toString() == departmentId; });
    tellOrganization(organizationId, "departments.changed", {{"id", departmentId}});
}

void Directory::checkParent(const QString &organizationId, const QString &departmentId, const QString &parentId) const
{
    if (parentId.isEmpty())
        return;
    if (!hasDepartment(organizationId, parentId))
        throw DomainRefusal::badRequest("上级部门不存在");
    // Walks up from the parent; meeting the department itself would make a cycle.
    QString current = parentId;
    // Example: moving a department under its grandchild visits the grandchild, the child and then
    // the department itself, and is refused there. The step limit ends the walk even if seeded
    // departments already form a loop, since addDepartment() does not check for one.
    for (qsizetype steps = 0; !current.isEmpty() && steps <= departments(organizationId).size(); ++steps) {
        if (current == departmentId)
            throw DomainRefusal::badRequest("不能移到自己或下级部门之下");
        QString next;
        for (const auto &department : departments(organizationId)) {
            if (department.value("id").toString() == current)
                next = department.value("parent_id").toString();
        }
        current = next;
    }
}

void Directory::setHistoryPolicy(const QString &organizationId, int version)
{
    m_organizations[organizationId].historyPolicy = version;
}

QJsonObject Directory::updateMember(const QString &memberId, const QJsonObject &changes)
{
    // The event carries the whole new record, not just the changed keys.
    const auto record = updateMemberSilently(memberId, changes);
    tellOrganization(organizationOf(memberId), "member.updated", record);
    return record;
}

QJsonObject Directory::updateMemberSilently(const QString &memberId, const QJsonObject &changes)
{
    // member() throws for an unknown id, which keeps the operator[] below from creating an empty
    // member.
    auto record = member(memberId);
    // Only the record changes. A new username in it does not alter the name used for signing in,
    // which is stored beside the record.
    for (auto key = changes.begin(); key != changes.end(); ++key)
        record.insert(key.key(), key.value());
    m_members[memberId].record = record;
    return record;
}

void Directory::deleteMember(const QString &memberId)
{
    // Read first, because organizationOf() gives an empty id once the member is removed.
    const auto organizationId = organizationOf(memberId);
    m_members.remove(memberId);
    m_organizations[organizationId].memberIds.removeAll(memberId);
    // tokensOf() returns its own list, so tokens can be removed from the hash while looping. The
    // password stays, as it belongs to the sign-in name, which may have members elsewhere.
    for (const auto &token : tokensOf(memberId))
        m_tokens.remove(token);
    // Sent after the removal, so the deleted member gets no event.
    tellOrganization(organizationId, "member.deleted", {{"id", memberId}});
}

QJsonObject Directory::setAvatar(const QString &memberId, const QByteArray &image, const QByteArray &mediaType)
{
    // Stored before the update is told, so that whoever reacts to the new avatar_id finds the new
    // picture. The id is fresh even when the same image is set again.
    m_avatars.insert(memberId, {image, mediaType});
    return updateMember(memberId, {{"avatar_id", newHexId(kAvatarIdBytes)}});
}

QJsonObject Directory::removeAvatar(const QString &memberId)
{
    m_avatars.remove(memberId);
    return updateMember(memberId, {{"avatar_id", QJsonValue::Null}});
}

std::optional<std::pair<QByteArray, QByteArray>> Directory::avatar(const QString &memberId) const
{
    const auto found = m_avatars.constFind(memberId);
    if (found == m_avatars.cend())
        return std::nullopt;
    return *found;
}

QString Directory::issueToken(const QString &memberId)
{
    const auto token = newHexId(kTokenBytes);
    // A member may hold several tokens at once; a new one does not end the others.
    m_tokens.insert(token, memberId);
    return token;
}

void Directory::revokeToken(const QString &token)
{
    m_tokens.remove(token);
}

std::optional<QString> Directory::memberOfToken(const QString &token) const
{
    const auto found = m_tokens.find(token);
    // The member is checked too, since issueToken() accepts an id without asking whether it
    // exists.
    if (found == m_tokens.end() || !m_members.contains(*found))
        return std::nullopt;
    return *found;
}

QStringList Directory::tokensOf(const QString &memberId) const
{
    QStringList tokens;
    for (auto entry = m_tokens.begin(); entry != m_tokens.end(); ++entry) {
        if (entry.value() == memberId)
            tokens.append(entry.key());
    }
    return tokens;
}

QString Directory::signIn(const QString &slug, const QString &username, const QString &password) const
{
    // Both loops use operator[] on a const hash, which returns a default value for a missing key
    // and inserts nothing.
    for (const auto &organizationId : m_organizationOrder) {
        if (m_organizations[organizationId].record.value("slug").toString() != slug)
            continue;
        for (const auto &memberId : m_organizations[organizationId].memberIds) {
            const auto &member = m_members[memberId];
            if (!username.isEmpty() && member.username == username && checkPassword(memberId, password))
                return memberId;
        }
    }
    // An unknown organization, an unknown name and a wrong password all end here, so the reply
    // does not tell which one was wrong.
    throw DomainRefusal(401, "invalid_credentials", kWrongCredentials);
}

bool Directory::checkPassword(const QString &memberId, const QString &password) const
{
    // A person who was given no password cannot sign in, not even with an empty one.
    const auto username = m_members.value(memberId).username;
    // Looked up by sign-in name, so the answer is the same for all of the person's members.
    const auto stored = m_passwords.value(username);
    return !username.isEmpty() && !stored.isEmpty() && stored == password;
}

void Directory::setPassword(const QString &memberId, const QString &password)
{
    // Changes the password in every organization of the person. For a member without a sign-in
    // name it is filed under the empty name, which checkPassword() refuses.
    m_passwords.insert(m_members.value(memberId).username, password);
}

std::optional<QString> Directory::membershipIn(const QString &memberId, const QString &organizationId) const
{
    const auto username = m_members.value(memberId).username;
    // Members without a sign-in name all share the empty one; without this check they would count
    // as one person.
    if (username.isEmpty())
        return std::nullopt;
    for (const auto &otherId : m_organizations.value(organizationId).memberIds) {
        if (m_members[otherId].username == username)
            return otherId;
    }
    return std::nullopt;
}

bool Directory::hasMember(const QString &memberId) const
{
    return m_members.contains(memberId);
}

QJsonObject Directory::member(const QString &memberId) const
{
    const auto found = m_members.find(memberId);
    if (found == m_members.end())
        throw DomainRefusal::notFound("成员不存在");
    return found->record;
}

QString Directory::organizationOf(const QString &memberId) const
{
    // Empty for an unknown member, where member() would throw.
    return m_members.value(memberId).organizationId;
}

bool Directory::hasOrganization(const QString &organizationId) const
{
    return m_organizations.contains(organizationId);
}

QJsonObject Directory::organization(const QString &organizationId) const
{
    return m_organizations.value(organizationId).record;
}

QStringList Directory::memberIds(const QString &organizationId) const
{
    return m_organizations.value(organizationId).memberIds;
}

QList<QJsonObject> Directory::members(const QString &organizationId) const
{
    QList<QJsonObject> records;
    for (const auto &memberId : memberIds(organizationId))
        records.append(m_members[memberId].record);
    return records;
}

QList<QJsonObject> Directory::organizationsOf(const QString &memberId) const
{
    QList<QJsonObject> organizations;
    for (const auto &organizationId : m_organizationOrder) {
        // The member's own organization is answered directly, because membershipIn() finds nothing
        // for a member without a sign-in name, such as an agent.
        const auto there = organizationId == organizationOf(memberId) ? std::optional(memberId)
                                                                      : membershipIn(memberId, organizationId);
        if (!there)
            continue;
        auto record = organization(organizationId);
        // record is a copy, so user_id and role appear in the answer and not in the stored
        // organization.
        record.insert("user_id", *there);
        record.insert("role", m_members[*there].record.value("role"));
        organizations.append(record);
    }
    return organizations;
}

QList<QJsonObject> Directory::departments(const QString &organizationId) const
{
    return m_organizations.value(organizationId).departments;
}

bool Directory::hasDepartment(const QString &organizationId, const QString &departmentId) const
{
    for (const auto &department : departments(organizationId)) {
        if (department.value("id").toString() == departmentId)
            return true;
    }
    return false;
}

bool Directory::hasUsername(const QString &username) const
{
    // Searches all organizations, because a name reused in another one would make the new member
    // the same person.
    for (const auto &member : m_members) {
        if (member.username == username)
            return true;
    }
    return false;
}

int Directory::historyPolicy(const QString &organizationId) const
{
    return m_organizations.value(organizationId).historyPolicy;
}

void Directory::tellOrganization(const QString &organizationId, const QString &type, const QJsonObject &data)
{
    // The list is read at the time of the call: a member added later does not get the event, and
    // an unknown organization has nobody to tell.
    for (const auto &memberId : memberIds(organizationId))
        m_events.append(memberId, type, data);
}

} // namespace dravik::standin
