/*
 * Runs one AppState at a time and keeps each Api its factory made across restarts, until
 * destruction.
 */
#include "support/test_state.h"

#include "core/store/local_store.h"
#include "support/wait.h"

namespace dravik::test {

TestState::~TestState()
{
    end();
    // Only after end(), when the state that used the clients is gone.
    m_clients.clear();
    settle();
}

void TestState::start(Platform platform)
{
    end();
    m_state = std::make_unique<AppState>(std::move(platform));
    m_state->setApiFactory([this](const QString &address) {
        m_clients.append(std::make_shared<Api>(address));
        return m_clients.last();
    });
    wait(m_state->initialize());
}

void TestState::end()
{
    if (!m_state)
        return;
    if (const auto store = m_state->store())
        wait(settled(store->close()));
    m_state.reset();
    settle();
}

} // namespace dravik::test
