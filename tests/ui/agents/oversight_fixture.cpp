/*
 * Hosts a widget in a real, active window and gives tests the means to press its buttons and read
 * what the service logged. showInWindow has to come first, because noticeText and the header's
 * top() go through the navigator it creates. Clicks settle before they return, so a test can check
 * the result on the next line.
 */
#include "oversight_fixture.h"

#include "support/navigator_window.h"
#include "support/wait.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/page.h"

#include <QApplication>
#include <QTest>

namespace dravik::test {

OversightFixture::OversightFixture() = default;

OversightFixture::~OversightFixture()
{
    // The window goes first and pending events are run, so that widgets are gone before the base
    // fixture, which is destroyed after this body, takes down what they use.
    m_window.reset();
    settle();
}

void OversightFixture::showInWindow(QWidget *widget, QSize size)
{
    m_window = std::make_unique<QWidget>();
    m_navigator = fillWithNavigator(*m_window);
    m_window->resize(size);
    if (auto *entry = qobject_cast<Entry *>(widget)) {
        // An empty page goes underneath, so the entry is not the bottom of the stack.
        m_navigator->open(new Page());
        m_navigator->open(entry);
    } else {
        auto *page = new Page();
        page->setBody(widget);
        m_navigator->open(page);
    }
    m_window->show();
    m_window->activateWindow();
    waitUntil([this] { return QApplication::activeWindow() == m_window.get(); });
    settle();
}

Button *OversightFixture::button(QWidget &within, const QString &label)
{
    for (Button *found : within.findChildren<Button *>()) {
        if (found->label() == label && found->isVisibleTo(&within))
            return found;
    }
    // Records the failure but does not stop the test. The null result then meets the check in
    // click, which returns without pressing.
    ADD_FAILURE() << "no button " << label.toStdString();
    return nullptr;
}

bool OversightFixture::hasButton(QWidget &within, const QString &label)
{
    const auto buttons = within.findChildren<Button *>();
    return std::any_of(buttons.begin(), buttons.end(),
                       [&](Button *found) { return found->label() == label && found->isVisibleTo(&within); });
}

void OversightFixture::click(QAbstractButton *target)
{
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
    settle();
}

QString OversightFixture::noticeText() const
{
    return m_navigator->notices().isShowing() ? m_navigator->notices().text() : QString();
}

QList<QByteArray> OversightFixture::rawBodies(const QByteArray &method, const QByteArray &path)
{
    QList<QByteArray> found;
    for (const auto &request : server().logged(method, "/v1" + path))
        found.append(request.body);
    return found;
}

QList<QJsonObject> OversightFixture::bodies(const QByteArray &method, const QByteArray &path)
{
    QList<QJsonObject> found;
    for (const auto &body : rawBodies(method, path))
        found.append(json::parseObject(body));
    return found;
}

qsizetype OversightFixture::requestCount(const QByteArray &method, const QByteArray &path)
{
    return server().logged(method, "/v1" + path).size();
}

} // namespace dravik::test
