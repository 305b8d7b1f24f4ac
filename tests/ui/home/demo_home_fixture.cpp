/*
 * Sets up a signed-in home page over seeded demo data and saves it as pictures. The constructor
 * seeds the data, signIn must come before openHome because the page reads the started state, and
 * save needs the window that openHome made.
 */
#include "demo_home_fixture.h"

#include "core/store/local_store.h"
#include "support/navigator_window.h"
#include "support/screenshots.h"
#include "support/wait.h"
#include "ui/kit/theme.h"

#include <QApplication>

namespace dravik::test {

namespace {

// The avatars and previews arrive over several turns of the loop.
constexpr int kSettleTurns = 20;

} // namespace

void DemoHomeFixture::SetUpTestSuite()
{
    // The test framework calls this once for each suite built on the fixture, so the flag keeps
    // later suites from applying the theme again.
    static bool themed = false;
    if (!std::exchange(themed, true))
        theme::apply(*qApp);
}

DemoHomeFixture::DemoHomeFixture()
{
    // Set before signIn, so that the first connection already finds the service's certificate
    // authority.
    qputenv("SSL_CERT_FILE", m_service.server().caFile().toUtf8());
    m_demo = standin::seedDemoOrganization(m_service.domain());
}

DemoHomeFixture::~DemoHomeFixture()
{
    // The page in the window refers to the state, so the window goes first.
    m_window.reset();
    m_state.end();
    qunsetenv("SSL_CERT_FILE");
}

void DemoHomeFixture::signIn(const std::function<bool()> &ready)
{
    m_state.start(m_platform.platform());
    const standin::DemoAccount &admin = m_demo.accounts.first();
    wait(m_state->login(m_service.address(), admin.slug, admin.username, admin.password));
    waitUntil([this, &ready] { return m_state->syncConnected() && ready(); });
}

void DemoHomeFixture::openHome(int width)
{
    m_window = std::make_unique<QWidget>();
    m_window->setWindowTitle("维岚");
    m_navigator = fillWithNavigator(*m_window);
    m_window->resize(width, kHeight);
    m_home = new HomePage(*m_state);
    m_navigator->open(m_home);
    m_window->show();
    settle();
}

void DemoHomeFixture::save(const QString &name)
{
    for (int turn = 0; turn < kSettleTurns; ++turn)
        settle();
    saveScreenshots(*m_window, name);
}

} // namespace dravik::test
