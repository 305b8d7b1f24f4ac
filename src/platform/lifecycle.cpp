/*
 * Stores the window's state before announcing it, and stays silent when the same state is set
 * again.
 */
#include "platform/lifecycle.h"

#include <utility>

namespace dravik {

void Lifecycle::setState(State state)
{
    if (std::exchange(m_state, state) != state)
        emit changed(state);
}

} // namespace dravik
