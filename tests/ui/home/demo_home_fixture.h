// The home screen of the demo organization's administrator in a window of its own, against the stand-in service
// with the real store, for the tests that render the screens as pictures to be looked at. Time stands still, so the
// pictures show the same times on every run.
#pragma once

#include "base/task.h"
#include "core/state/app_state.h"
#include "support/manual_clock.h"
#include "support/service/demo_organization.h"
#include "support/service/stand_in_service.h"
#include "support/test_platform.h"
#include "support/test_state.h"
#include "ui/home/home_page.h"
#include "ui/kit/navigator.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace dravik::test {

class DemoHomeFixture : public testing::Test {
protected:
    static constexpr int kHeight = 800;

    static void SetUpTestSuite();

    // Seeds the demo organization; what else a test shows it seeds before signing in.
    DemoHomeFixture();
    ~DemoHomeFixture() override;

    // Signs the administrator in and waits until the synced state holds what the pictures need.
    void signIn(const std::function<bool()> &ready);
    void openHome(int width);
    // Lets the pictures and previews come from the service, then saves the window at 100 and 200 percent.
    void save(const QString &name);

    ManualClock m_clock;
    TestPlatform m_platform;
    standin::StandInService m_service;
    standin::DemoOrganization m_demo;
    TestState m_state;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    HomePage *m_home = nullptr;
    QList<Task<>> m_pending;
};

} // namespace dravik::test
