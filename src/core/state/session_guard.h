// What asynchronous work of a session captures before its first wait and tests after each one: the service client,
// the store and the session generation it started with, compared by identity. Work whose session has gone stops
// without writing or publishing anything.
#pragma once

#include <QtGlobal>

#include <memory>

namespace dravik {

class Api;
class AppState;
class LocalStore;

class SessionGuard {
public:
    // Which of the captured values current() compares. Most work compares all three; the callbacks of one
    // activation compare only the client and the store, so a sign-in that merely starts doesn't silence them.
    enum Check {
        ApiCheck = 1,
        StoreCheck = 2,
        GenerationCheck = 4,
        AllChecks = ApiCheck | StoreCheck | GenerationCheck,
    };

    SessionGuard(const AppState &state, int checks = AllChecks);

    // The session the work started in is still the one in place.
    bool current() const;

    // The captured client and store stay alive as long as the guard; they are null when there was no session.
    Api &api() const { return *m_api; }
    LocalStore &store() const { return *m_store; }
    const std::shared_ptr<Api> &apiPointer() const { return m_api; }
    const std::shared_ptr<LocalStore> &storePointer() const { return m_store; }
    quint64 generation() const { return m_generation; }
    bool hasSession() const { return m_api && m_store; }

    // The same tests, throwing the signed-out error when they fail, for work that cannot start without them.
    void requireApi() const;
    void requireSession() const;

private:
    const AppState *m_state;
    int m_checks;
    std::shared_ptr<Api> m_api;
    std::shared_ptr<LocalStore> m_store;
    quint64 m_generation;
};

// Work asked of a session that isn't there fails with one error, whatever it lacks. These hand back the pointer
// they were given, never null, so a caller can keep it alive across its waits in one line.
[[noreturn]] void throwSignedOut();
std::shared_ptr<Api> requireClient(std::shared_ptr<Api> api);
std::shared_ptr<LocalStore> requireStore(std::shared_ptr<LocalStore> store);

} // namespace dravik
