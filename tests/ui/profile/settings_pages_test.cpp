/*
 * Drives the profile editors, the notification settings and the hidden conversations list as a
 * user would, then compares the pages with what the service itself holds. Input refused on the
 * device leaves its error at once, so those checks follow the click directly, while work that goes
 * to the service is waited for through isSaving(), isLoading(), restoring() or the end of the
 * session. Delays run on the test clock, so a held answer arrives when the test advances it.
 */
#include "profile_fixture.h"

#include "core/state/app_state.h"
#include "core/state/call_tracker.h"
#include "core/state/conversation_operations.h"
#include "support/input.h"
#include "support/screenshots.h"
#include "support/wait.h"
#include "ui/home/hidden_conversations_page.h"
#include "ui/kit/button.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/text_field.h"
#include "ui/profile/notification_settings_page.h"
#include "ui/profile/profile_editor.h"

#include <QLineEdit>

namespace dravik::test {
namespace {

using standin::Fault;

constexpr auto kPassword = "correct horse battery";

class SettingsPagesTest : public ProfileFixture {
protected:
    ProfileEditor &openEditor(ProfileEditor::Form form)
    {
        auto *editor = new ProfileEditor(state(), form);
        navigator().push(editor);
        settle();
        return *editor;
    }

    static void fill(ProfileEditor &editor, const char *key, const QString &text)
    {
        auto *field = editor.findChild<TextField *>(key);
        // A fatal assertion needs a void function and leaves only this helper, so after a wrong
        // key the test itself runs on.
        ASSERT_NE(field, nullptr) << key;
        field->setText(text);
    }

    void save(ProfileEditor &editor) { click(editor.findChild<Button *>("profile-editor-save")); }

    // Reads the name from the service's own directory rather than from the client's state, so it
    // shows whether a change arrived. The const_cast is there because domain() cannot be called on
    // a const fixture.
    QString serviceName() const
    {
        return const_cast<SettingsPagesTest *>(this)
            ->domain()
            .directory()
            .member(m_aliceId)
            .value("display_name")
            .toString();
    }
};

TEST_F(SettingsPagesTest, ANameIsCheckedInBytesAfterTrimmingAndStaysChanged)
{
    openTab(kProfileTab);
    ProfileEditor &editor = openEditor(ProfileEditor::Form::Name);
    const auto *name = editor.findChild<TextField *>("display-name");
    EXPECT_EQ(name->text(), "林晓");
    // No suggestions, yet a Chinese input method may still write the name.
    const Qt::InputMethodHints hints = name->input()->inputMethodHints();
    EXPECT_TRUE(hints.testFlag(Qt::ImhNoPredictiveText));
    EXPECT_FALSE(hints.testFlag(Qt::ImhPreferLatin) || hints.testFlag(Qt::ImhSensitiveData));
    saveScreenshots(*m_window, "profile-editor");
    // Each 林 is three bytes in UTF-8, so 67 of them make 201, one over the limit; the spaces trim
    // to nothing.
    for (const QString &refused : {QString(67, QChar(0x6797)), QString("   "), QString()}) {
        fill(editor, "display-name", refused);
        save(editor);
        EXPECT_EQ(editor.error(), "姓名不能为空，最多 200 字节");
    }
    EXPECT_EQ(serviceName(), "林晓");

    // 66 characters are 198 bytes, but the three spaces added below bring the text to 201, so it
    // passes only if trimming comes before counting.
    const QString longest(66, QChar(0x6797));
    fill(editor, "display-name", "  " + longest + " ");
    save(editor);
    waitUntil([this] { return navigator().topPage() == &rootPage(); });
    EXPECT_EQ(notice(), "姓名已更新");
    EXPECT_EQ(serviceName(), longest);
    EXPECT_EQ(state().user()->displayName(), longest);

    // The window goes first, so the name is read back from the restarted state with no page
    // involved.
    m_window.reset();
    restart();
    EXPECT_EQ(state().user()->displayName(), longest);
}

TEST_F(SettingsPagesTest, ARefusedNameKeepsWhatWasTyped)
{
    m_service.refuseNext("PATCH", "/me", standin::DomainRefusal::badRequest("名称含有不允许的字符"));
    openTab(kProfileTab);
    ProfileEditor &editor = openEditor(ProfileEditor::Form::Name);
    fill(editor, "display-name", "新名字");
    save(editor);
    waitUntil([&] { return !editor.isSaving(); });
    // The service's own wording reaches the user unchanged, and the editor stays open with the
    // text ready to send again.
    EXPECT_EQ(editor.error(), "名称含有不允许的字符");
    EXPECT_EQ(editor.findChild<TextField *>("display-name")->text(), "新名字");
    EXPECT_TRUE(editor.findChild<Button *>("profile-editor-save")->isEnabled());
}

TEST_F(SettingsPagesTest, APasswordIsCheckedAsTypedAndTheChangeSignsOut)
{
    openTab(kProfileTab);
    ProfileEditor &editor = openEditor(ProfileEditor::Form::Password);
    auto *field = editor.findChild<TextField *>("new-password");
    EXPECT_EQ(field->input()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(field->input()->inputMethodHints().testFlag(Qt::ImhSensitiveData));
    saveScreenshots(*m_window, "password-editor");
    const QString rule = "请填写当前密码，新密码需 12–72 字节且两次输入相同";
    struct Case {
        QString current, fresh, again;
    };
    // In turn: no current password, 11 bytes, 73 bytes, 73 bytes in only 25 characters (24 × 3 +
    // 1), and two passwords of valid length that differ in the last digit.
    const Case refused[] = {
        {"", "123456789012", "123456789012"},
        {kPassword, "12345678901", "12345678901"},
        {kPassword, QString(73, 'a'), QString(73, 'a')},
        {kPassword, QString(24, QChar(0x5bc6)) + "a", QString(24, QChar(0x5bc6)) + "a"}, // 73 bytes
        {kPassword, "123456789012", "123456789013"},
    };
    for (const Case &attempt : refused) {
        fill(editor, "current-password", attempt.current);
        fill(editor, "new-password", attempt.fresh);
        fill(editor, "confirm-password", attempt.again);
        save(editor);
        EXPECT_EQ(editor.error(), rule) << attempt.fresh.toStdString();
    }
    EXPECT_TRUE(server().logged("POST", "/v1/me/password").isEmpty());

    // Surrounding spaces count, so eleven characters with one space make twelve bytes.
    const QString fresh = " 12345678901";
    // The new password is valid, so this attempt passes the local check and the refusal is the
    // service's answer to the current password.
    fill(editor, "current-password", "wrong password");
    fill(editor, "new-password", fresh);
    fill(editor, "confirm-password", fresh);
    save(editor);
    waitUntil([&] { return !editor.isSaving(); });
    EXPECT_EQ(editor.error(), "当前密码不正确");

    // Only the current password is filled in again; the two new ones must have survived the
    // refusal for this save to go through.
    fill(editor, "current-password", kPassword);
    save(editor);
    waitUntil([this] { return !state().signedIn(); });
    settle();
    EXPECT_EQ(navigator().entries().size(), 1);
    // Signing in with the leading space shows that the password was not trimmed on its way to the
    // service.
    EXPECT_NO_THROW(wait(state().login(m_service.address(), "weilan", "alice", fresh)));
}

TEST_F(SettingsPagesTest, TheLongestPasswordIsAccepted)
{
    openTab(kProfileTab);
    ProfileEditor &editor = openEditor(ProfileEditor::Form::Password);
    const QString longest = QString(24, QChar(0x5bc6)); // 72 bytes
    fill(editor, "current-password", kPassword);
    fill(editor, "new-password", longest);
    fill(editor, "confirm-password", longest);
    save(editor);
    waitUntil([this] { return !state().signedIn(); });
    EXPECT_TRUE(domain().directory().checkPassword(m_aliceId, longest));
}

TEST_F(SettingsPagesTest, TheNotificationPageMakesAStateAndSaysWhenItsSessionHasGone)
{
    openTab(kProfileTab);
    // Nothing has asked for the notification state yet, so the later check proves that opening the
    // page made it.
    ASSERT_EQ(state().callTracker().notifications(), nullptr);
    auto *page = new NotificationSettingsPage(state());
    navigator().push(page);
    waitUntil([&] { return !page->isLoading(); });
    EXPECT_NE(state().callTracker().notifications(), nullptr);
    EXPECT_EQ(page->errorLine(), QString());
    EXPECT_FALSE(page->showsStale());
    saveScreenshots(*m_window, "notification-settings");

    signOut();
    settle();
    EXPECT_TRUE(page->showsStale());
    // The page outlives the session, and a refresh without one must still finish loading while the
    // page stays stale.
    click(page->findChild<QWidget *>("notification-refresh"));
    waitUntil([&] { return !page->isLoading(); });
    EXPECT_TRUE(page->showsStale());
}

class HiddenConversationsTest : public ProfileFixture {
protected:
    HiddenConversationsPage &openPage()
    {
        auto *page = new HiddenConversationsPage(state());
        navigator().push(page);
        settle();
        return *page;
    }

    static QList<Button *> buttons(HiddenConversationsPage &page)
    {
        return page.findChildren<Button *>("hidden-conversation-restore");
    }
};

TEST_F(HiddenConversationsTest, RestoresOneAtATimeAndStaysHiddenThroughARestart)
{
    openTab(0);
    wait(state().conversationOperations().hideConversation(m_groupId));
    wait(state().conversationOperations().hideConversation(m_directId));
    m_window.reset();
    restart();
    showHome();
    HiddenConversationsPage &page = openPage();
    // The page lists by ascending id, whatever the order of hiding.
    QStringList hidden{m_directId, m_groupId};
    std::sort(hidden.begin(), hidden.end());
    ASSERT_EQ(page.shownIds(), hidden);
    saveScreenshots(*m_window, "hidden-conversations");

    // The delay holds the first restore open long enough to look at the page in the middle of it.
    server().faultRoute("GET", "/v1/conversations", Fault::delayBy(1s));
    server().clearLog();
    click(buttons(page).at(0));
    for (Button *button : buttons(page))
        EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(page.restoring(), hidden.at(0));
    // Calls past the disabled button; a second restore during the first must be ignored, which the
    // list further down shows.
    page.restore(hidden.at(1));
    // The request has to be at the service before the clock moves, or its delay would start after
    // the advance and not run out.
    waitUntil([this] { return !server().logged("GET", "/v1/conversations").isEmpty(); });
    m_clock.advance(1s);
    waitUntil([&] { return !page.restoring(); });
    server().clearFaults();
    EXPECT_EQ(page.shownIds(), QStringList{hidden.at(1)});
    EXPECT_TRUE(buttons(page).at(0)->isEnabled());

    click(buttons(page).at(0));
    waitUntil([&] { return !page.restoring(); });
    EXPECT_TRUE(page.shownIds().isEmpty());
    EXPECT_TRUE(page.findChild<EmptyState *>()->isVisibleTo(&page));
}

} // namespace
} // namespace dravik::test
