/*
 * Takes a real window through being shown, covered by another active window, minimised, restored
 * and hidden, and checks the state last reported after each step.
 */
#include "engine/lifecycle_watch.h"

#include "support/wait.h"

#include <QWidget>

namespace dravik::test {
namespace {

using engine::LifecycleState;

TEST(LifecycleWatch, FollowsHowTheWindowIsShown)
{
    QWidget window;
    QWidget other;
    std::vector<LifecycleState> reported;
    const engine::LifecycleWatch watch(&window, [&reported](LifecycleState state) { reported.push_back(state); });
    const auto last = [&reported] { return reported.empty() ? std::optional<LifecycleState>() : reported.back(); };
    // The first report comes from within the constructor, before any event is handled.
    EXPECT_EQ(reported, std::vector{LifecycleState::Hidden});

    window.show();
    window.activateWindow();
    // The desktop activates windows in its own time, and states may be reported on the way, so
    // only the latest one is awaited.
    waitUntil([&] { return last() == LifecycleState::Resumed; });

    other.show();
    other.activateWindow();
    waitUntil([&] { return last() == LifecycleState::Inactive; });

    window.showMinimized();
    waitUntil([&] { return last() == LifecycleState::Hidden; });

    window.showNormal();
    window.activateWindow();
    waitUntil([&] { return last() == LifecycleState::Resumed; });

    window.hide();
    waitUntil([&] { return last() == LifecycleState::Hidden; });
    for (std::size_t index = 1; index < reported.size(); ++index)
        EXPECT_NE(reported[index], reported[index - 1]) << "each report is a change";
}

} // namespace
} // namespace dravik::test
