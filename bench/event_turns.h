// Waiting in the measuring program while the stand-in service that it carries goes on answering: the event loop
// turns until a condition holds or a limit of real time has passed.
#pragma once

#include <chrono>
#include <functional>

namespace dravik::bench {

// False when the limit passed first.
bool turnUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit);
void turnFor(std::chrono::milliseconds duration);

} // namespace dravik::bench
