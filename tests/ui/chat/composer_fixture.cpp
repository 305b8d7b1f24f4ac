/*
 * Hosts one composer at a time at the bottom of a shown window and drives it with synthetic mouse,
 * key and input-method events. A test calls open() first, because the input helpers reach the text
 * field through m_composer. Clicks, keys, preedits and caret moves settle after their event, so
 * the next line of a test can check the outcome.
 */
#include "composer_fixture.h"

#include "support/input.h"
#include "ui/kit/text_field.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace dravik::test {

namespace {

constexpr int kWindowWidth = 480;
constexpr int kWindowHeight = 560;

} // namespace

ComposerFixture::ComposerFixture()
{
    signIn();
    m_window = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(m_window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    m_window->resize(kWindowWidth, kWindowHeight);
    m_window->show();
    m_window->activateWindow();
    // Keyboard focus works only in the active window, so without this wait focusText() and the
    // hasFocus() checks would depend on timing.
    waitUntil([this] { return QApplication::activeWindow() == m_window.get(); });
}

ComposerFixture::~ComposerFixture()
{
    // The composer is a child of the window and goes with it here, before the base fixture that
    // supplied its state is torn down.
    m_window.reset();
    settle();
}

Composer &ComposerFixture::open(const ConversationRecord &conversation)
{
    // A reference returned by an earlier open() dangles from here on. On the first call the
    // QPointer is null and the delete does nothing.
    delete m_composer;
    m_composer = new Composer(state(), conversation);
    m_composer->setMembers(members());
    m_window->layout()->addWidget(m_composer);
    settle();
    m_composer->focusText();
    settle();
    return *m_composer;
}

ConversationRecord ComposerFixture::group() const
{
    return ConversationRecord(QJsonObject{{"id", "g1"}, {"kind", "group"}, {"owner_id", m_bobId}});
}

ConversationRecord ComposerFixture::direct() const
{
    return ConversationRecord(QJsonObject{{"id", m_directId}, {"kind", "direct"}});
}

QList<MemberRecord> ComposerFixture::members()
{
    return {serviceRecord(m_aliceId), serviceRecord(m_bobId), serviceRecord(m_agentId)};
}

bool ComposerFixture::shown(const QString &name) const
{
    // A widget that does not exist counts as not shown, so a false result does not tell hidden
    // from absent.
    const QWidget *widget = find(name);
    return widget && widget->isVisibleTo(m_window.get());
}

void ComposerFixture::click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    settle();
}

QWidget *ComposerFixture::input() const
{
    return m_composer->field().input();
}

void ComposerFixture::type(const QString &text)
{
    typeInto(input(), text);
}

void ComposerFixture::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(input(), key, modifiers);
    settle();
}

void ComposerFixture::preedit(const QString &text)
{
    // The event carries no commit string, so the text stays a composition and does not enter the
    // document.
    QInputMethodEvent event(text, {});
    QApplication::sendEvent(input(), &event);
    settle();
}

void ComposerFixture::moveCaret(int position)
{
    QPlainTextEdit *edit = m_composer->field().input();
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(position);
    edit->setTextCursor(cursor);
    settle();
}

} // namespace dravik::test
