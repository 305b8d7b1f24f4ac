// An application state for a test, whose service clients all live to the end of the test, so that none goes while
// one of its calls is under way. Ending it closes the store first and lets the work it started deliver its results.
#pragma once

#include "core/api/api.h"
#include "core/state/app_state.h"

#include <memory>

namespace dravik::test {

class TestState {
public:
    TestState() = default;
    TestState(const TestState &) = delete;
    TestState &operator=(const TestState &) = delete;
    ~TestState();

    // Ends the state there is, then makes a new one on the platform and initializes it.
    void start(Platform platform);
    void end();

    AppState *get() const { return m_state.get(); }
    AppState &operator*() const { return *m_state; }
    AppState *operator->() const { return m_state.get(); }
    explicit operator bool() const { return m_state != nullptr; }

private:
    std::unique_ptr<AppState> m_state;
    QList<std::shared_ptr<Api>> m_clients;
};

} // namespace dravik::test
