// What a management screen took as given when it opened: the service client, the session generation and the
// access revision of that moment. The screen asks it after every wait and before every administrative action
// whether its results still belong to that session and those rights; a user demoted meanwhile loses the actions
// for good, even if made administrator again, until a fresh screen is opened.
#pragma once

#include <QtGlobal>

#include <memory>

namespace dravik {

class Api;
class AppState;

class OrganizationScope {
public:
    explicit OrganizationScope(const AppState &state);

    // The same client object and session generation as when taken, and no organization switch running.
    bool current() const;
    // Current, the user is an organization administrator, and the access revision has not moved.
    bool canManage() const;

private:
    const AppState *m_state;
    // Compared by identity only: the scope keeps no client alive.
    std::weak_ptr<Api> m_api;
    quint64 m_sessionGeneration;
    quint64 m_accessRevision;
};

} // namespace dravik
