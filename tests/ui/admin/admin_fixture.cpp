/*
 * Seeds the service before anyone signs in, then opens a window in which the tests press real
 * widgets. Actions end in settle, so a caller sees their immediate effects, but answers from the
 * service still need a waitUntil.
 */
#include "admin_fixture.h"

#include "support/navigator_window.h"
#include "support/wait.h"
#include "ui/kit/notice_bar.h"

#include <QApplication>
#include <QTest>

namespace dravik::test {

AdminFixture::AdminFixture()
{
    seedDepartments();
    domain().runtimeMetadata().report(m_agentId, {{"is_current_instance", true},
                                                  {"host_name", "QZR"},
                                                  {"host_version", "2.4.1"},
                                                  {"model", "qwen-max"},
                                                  {"model_source", "observed"},
                                                  {"reported_at", "2026-12-28T09:30:00Z"}});
    m_groupId = domain().conversations().addGroup(m_aliceId, "项目例会", {m_aliceId, m_bobId});
}

AdminFixture::~AdminFixture()
{
    // The widgets go first, and their deferred deletions run while the base fixture they may refer
    // to still exists.
    m_window.reset();
    settle();
}

void AdminFixture::openWindow(const QString &username, QSize size)
{
    signIn(username);
    m_window = std::make_unique<QWidget>();
    m_navigator = fillWithNavigator(*m_window);
    m_window->resize(size);
    m_navigator->open(new Page);
    m_window->show();
    m_window->activateWindow();
    // Qt reports a focus widget just for the active window, which tests of the initial focus
    // depend on.
    waitUntil([this] { return QApplication::activeWindow() == m_window.get(); });
    settle();
}

void AdminFixture::click(QWidget *widget)
{
    // A failed assertion returns from this helper alone; the calling test runs on.
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isEnabled());
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    settle();
}

QString AdminFixture::notice() const
{
    return m_navigator->notices().text();
}

void AdminFixture::demote(const QString &memberId)
{
    domain().directory().updateMember(memberId, {{"role", "member"}});
    waitUntil([&] {
        const auto member = state().member(memberId);
        return member && member->role() == "member";
    });
    settle();
}

// Counts from the whole log, so requests made while signing in are included.
qsizetype AdminFixture::requests(const QByteArray &method, const QString &path)
{
    return server().logged(method, "/v1" + path.toUtf8()).size();
}

} // namespace dravik::test
