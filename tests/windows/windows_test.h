// What the Windows tests share: they run in one program, each class registered here, and they turn the system's
// message loop, as the program does.
#pragma once

#include "base/task.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace dravik::test {

using TestFactory = std::function<std::unique_ptr<QObject>()>;
std::vector<TestFactory> &windowsTests();

template <class Test>
bool registerWindowsTest()
{
    windowsTests().push_back([] { return std::make_unique<Test>(); });
    return true;
}

// Turns the system's loop until the condition holds or a generous real time has passed.
bool pumpUntil(const std::function<bool()> &condition);
void pumpFor(std::chrono::milliseconds duration);

// The task's value, or its failure thrown.
template <class T>
T finished(const Task<T> &task)
{
    pumpUntil([&task] { return task.done(); });
    return task.result();
}

} // namespace dravik::test
