// Random sequences through the real screens: signing in on the sign-in page, opening conversations, the home
// screen's other tabs (contacts and profile among them), switching organization from the home screen's shortcuts,
// writing and sending in the open chat, signing out from the profile tab and in as another account, while messages
// arrive and answers are held back and let go late. After every step no shown widget, and nothing a screen reader
// would read, carries anything of an account other than the one signed in.
#include "../ui/shell/shell_fixture.h"
#include "fault_seed.h"
#include "ui/home/conversation_list.h"
#include "ui/home/home_header.h"
#include "ui/home/home_page.h"
#include "ui/kit/button.h"
#include "ui/kit/text_field.h"
#include "ui/kit/tile.h"
#include "ui/kit/tile_list.h"
#include "ui/profile/profile_tab.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextEdit>

#include <cstdio>
#include <map>
#include <string>

namespace dravik::test {
namespace {

using standin::Fault;

// An upper limit, as the test stops at the first step that fails.
constexpr int kSteps = 100;
// Used in two places that must agree: maybeHold draws no longer delay than this, and letGo moves
// the clock on by as much, so that no held answer outlasts it.
constexpr int kLongestHoldS = 3;
// An index for selectTab, so it has to follow the order of the home screen's tabs; signOut finds
// no logout entry if it points elsewhere.
constexpr int kProfileTab = 5;
constexpr QSize kWideWindow{1200, 760};
// maybeHold works out the method from the path: POST if it contains "login" or "switch", GET
// otherwise. A route added here that fits neither rule needs a change there.
const char *const kHeldRoutes[] = {"/v1/conversations",
                                   "/v1/members",
                                   "/v1/events",
                                   "/v1/me",
                                   "/v1/auth/login",
                                   "/v1/organizations/{id0}/switch",
                                   "/v1/conversations/{id0}/messages"};

class ScreenSessionsTest : public ShellTest {
protected:
    ScreenSessionsTest()
    {
        auto &directory = domain().directory();
        carolId = directory.addMember(
            {.organizationId = organizationId, .username = "carol", .password = kPassword, .displayName = "陈静"});
        otherOrganizationId = directory.addOrganization("星河实验室", "xinghe");
        // The same username exists in both organizations, as two members with separate ids and
        // words. This one is given no password here: signIn always enters the first organization,
        // so she is reached through switchOrganization.
        aliceElsewhereId =
            directory.addMember({.organizationId = otherOrganizationId, .username = "alice", .displayName = "林晓"});
        danId = directory.addMember({.organizationId = otherOrganizationId, .username = "dan", .displayName = "韩冬"});

        // Each account has conversations and words of its own. Alice's direct conversation is titled with bob's
        // name, which carol may see as well, so only its messages are hers alone.
        auto &conversations = domain().conversations();
        // The words marked # are the texts that post and write put into chats, the others are
        // titles or names. They must match the strings used there exactly, or a leak of them would
        // go unnoticed.
        own(aliceId, conversations.addDirect(aliceId, bobId), {"#悄悄话-alice", "#草稿-alice"});
        own(aliceId, conversations.addGroup(aliceId, "林晓的项目", {aliceId, bobId}), {"林晓的项目"});
        own(carolId, conversations.addGroup(carolId, "陈静的小组", {carolId, bobId}),
            {"陈静的小组", "#悄悄话-carol", "#草稿-carol"});
        own(aliceElsewhereId, conversations.addDirect(aliceElsewhereId, danId),
            {"韩冬", "#悄悄话-elsewhere", "#草稿-elsewhere"});
        own(aliceElsewhereId, conversations.addGroup(aliceElsewhereId, "星河周报", {aliceElsewhereId, danId}),
            {"星河周报"});
        // One message goes into each of the five conversations before the screens start, so there
        // is something of each account to find from the first step on.
        for (const auto &[conversation, owner] : owners.asKeyValueRange())
            post(conversation);
    }

    void own(const QString &memberId, const QString &conversationId, const QStringList &secrets)
    {
        owners.insert(conversationId, memberId);
        // The parameter hides the member of the same name, hence this->. Words are added to those
        // already there, as alice and her other account each own two conversations.
        this->secrets[memberId] += secrets;
    }

    void post(const QString &conversationId)
    {
        const QString owner = owners.value(conversationId);
        // The sender is the other member of the conversation, so the message reaches its owner as
        // an incoming one. A post to alice's chat comes from bob, and the first of all reads
        // "#悄悄话-alice 第1条"; the running number keeps the texts apart.
        const QString sender = owner == aliceElsewhereId ? danId : bobId;
        const QString marker = owner == aliceId   ? "#悄悄话-alice"
                               : owner == carolId ? "#悄悄话-carol"
                                                  : "#悄悄话-elsewhere";
        domain().conversations().post(conversationId, sender, "text",
                                      {{"text", QString("%1 第%2条").arg(marker).arg(++posted)}});
    }

    // What no screen may show while this member is signed in: everything of every other account.
    QStringList forbiddenFor(const QString &memberId) const
    {
        // An empty id matches no owner, so with nobody signed in the words of all accounts are
        // forbidden. For alice they are those of carol and also those of her own account in the
        // other organization.
        QStringList forbidden;
        for (const auto &[owner, words] : secrets.asKeyValueRange()) {
            if (owner != memberId)
                forbidden += words;
        }
        return forbidden;
    }

    // The texts of a widget that a person or a screen reader is given.
    static QStringList widgetTexts(const QWidget &widget)
    {
        QStringList texts{widget.toolTip(), widget.accessibleName(), widget.accessibleDescription(),
                          widget.windowTitle()};
        if (const auto *label = qobject_cast<const QLabel *>(&widget))
            texts.append(label->text());
        if (const auto *button = qobject_cast<const QAbstractButton *>(&widget))
            texts.append(button->text());
        if (const auto *line = qobject_cast<const QLineEdit *>(&widget))
            texts += {line->text(), line->placeholderText()};
        if (const auto *edit = qobject_cast<const QTextEdit *>(&widget))
            texts.append(edit->toPlainText());
        if (const auto *edit = qobject_cast<const QPlainTextEdit *>(&widget))
            texts.append(edit->toPlainText());
        return texts;
    }

    // The accessible tree below an interface, items of lists included, as a screen reader walks it.
    static void accessibleTexts(QAccessibleInterface *node, QStringList &texts, int depth = 0)
    {
        constexpr int kDeepest = 64;
        // The null check comes first because the recursion passes on whatever child() returns. An
        // invisible node ends the walk for everything below it, and the depth limit ends it in a
        // tree that is very deep or leads back to itself.
        if (!node || !node->isValid() || depth > kDeepest || node->state().invisible)
            return;
        for (const auto role : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
            texts.append(node->text(role));
        for (int index = 0; index < node->childCount(); ++index)
            accessibleTexts(node->child(index), texts, depth + 1);
    }

    // Every text of every row of a list, in every role: what its delegate paints is among them.
    static void modelTexts(const QAbstractItemModel &model, const QModelIndex &parent, QStringList &texts)
    {
        // Qt::UserRole is 256, so roles 0 to 320 are read for each cell. A model that keeps text
        // under a higher role would escape the check until this is raised.
        constexpr int kLastRole = Qt::UserRole + 64;
        for (int row = 0; row < model.rowCount(parent); ++row) {
            for (int column = 0; column < model.columnCount(parent); ++column) {
                const QModelIndex index = model.index(row, column, parent);
                for (int role = 0; role <= kLastRole; ++role) {
                    const QVariant value = model.data(index, role);
                    // Only values that are strings themselves are collected; text inside a list or
                    // a struct held by the variant is not looked into.
                    if (value.typeId() == QMetaType::QString)
                        texts.append(value.toString());
                }
                // A flat list has no rows below an item, so the recursion ends at once there; in a
                // tree it goes on to the children.
                modelTexts(model, index, texts);
            }
        }
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const QWidget *widget : window->findChildren<QWidget *>()) {
            // Qt counts a widget as hidden when any of its parents is, so pages that are kept but
            // not on display do not count as shown.
            if (!widget->isVisible())
                continue;
            texts += widgetTexts(*widget);
            // Reading the model instead of the painted rows also takes in those scrolled out of
            // sight.
            if (const auto *view = qobject_cast<const QAbstractItemView *>(widget); view && view->model())
                modelTexts(*view->model(), view->rootIndex(), texts);
        }
        // findChildren leaves out the window itself; the accessible tree starts at it and so
        // brings in its name too.
        accessibleTexts(QAccessible::queryAccessibleInterface(window.get()), texts);
        return texts;
    }

    void expectNothingOfOthers(const char *when)
    {
        // Without a sign-in the viewer is empty, which makes forbiddenFor return every word. The
        // check below looks for a word anywhere in a text and does not stop at the first hit, so
        // one step can report several leaks.
        const QString viewer = state->signedIn() ? state->userId() : QString();
        const QStringList forbidden = forbiddenFor(viewer);
        for (const QString &text : shownTexts()) {
            for (const QString &word : forbidden) {
                EXPECT_FALSE(text.contains(word))
                    << when << ": " << (viewer.isEmpty() ? "nobody" : viewer.toStdString()) << " is shown “"
                    << text.toStdString() << "”";
            }
        }
    }

    HomePage *home() const
    {
        auto *page = window->findChild<HomePage *>();
        // A page that exists but is hidden counts as absent, so callers must expect null, as on
        // the sign-in page.
        return page && page->isVisible() ? page : nullptr;
    }

    void maybeHold(QRandomGenerator &random)
    {
        if (random.bounded(2) == 0)
            return;
        const char *route = kHeldRoutes[random.bounded(int(std::size(kHeldRoutes)))];
        const QByteArray method =
            QByteArray(route).contains("login") || QByteArray(route).contains("switch") ? "POST" : "GET";
        // The upper bound of bounded is exclusive, so the delay is 1, 2 or 3 seconds.
        server().faultRoute(method, route, Fault::delayBy(std::chrono::seconds(random.bounded(1, kLongestHoldS + 1))));
    }

    // Lets every held answer come and the screens catch up.
    void letGo()
    {
        // The order matters: with the faults cleared first, requests that the screens make while
        // catching up are not held anew. Then the clock passes the longest delay, and only after
        // that is there something to wait for.
        server().clearFaults();
        clock.advance(std::chrono::seconds(kLongestHoldS));
        // Each look settles first, as an answer may start further work. The screens are at rest
        // when no refresh or switch runs, the progress view is gone and the sign-in button, if
        // there is one, is not busy.
        waitUntil([&] {
            settle();
            const auto *submit = shown<Button>("login-submit");
            return !state->refreshRunning() && !state->switchingOrganization() &&
                   app->view() != MessengerApp::View::Progress && !(submit && submit->isBusy());
        });
        settle();
    }

    bool signIn(const QString &username)
    {
        if (app->view() != MessengerApp::View::SignIn)
            return false;
        // Values and field names are paired by position, so both lists must keep the same order.
        const QStringList values{service.address(), "weilan", username, kPassword};
        const QStringList fields{"login-server", "login-organization", "login-account", "login-password"};
        for (qsizetype index = 0; index < fields.size(); ++index) {
            auto *field = shown<TextField>(fields.at(index));
            if (!field)
                return false;
            field->input()->setFocus();
            // Selecting what is in the field makes the typing replace it; a server or account left
            // from an earlier sign-in would otherwise be added to.
            field->input()->selectAll();
            type(values.at(index));
        }
        auto *submit = shown<Button>("login-submit");
        if (!submit || !submit->isEnabled())
            return false;
        // True means that the form was sent, not that the sign-in succeeded; its answer may still
        // be held.
        click(submit);
        return true;
    }

    bool openConversation(QRandomGenerator &random)
    {
        // The list is on the first tab, and an earlier step may have left another one open.
        if (HomePage *page = home())
            page->selectTab(0);
        settle();
        // The screen may have been replaced meanwhile.
        HomePage *page = home();
        if (!page)
            return false;
        const auto &model = page->conversationList().model();
        if (model.rowCount() == 0)
            return false;
        auto &list = page->conversationList().list();
        const QRect row = list.visualRect(model.index(int(random.bounded(model.rowCount()))));
        if (row.isEmpty())
            return false;
        // An item view takes its mouse events on the viewport, and visualRect is in the viewport's
        // coordinates, so the click has to go there.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        settle();
        return true;
    }

    bool openTab(int tab)
    {
        HomePage *page = home();
        if (!page)
            return false;
        page->selectTab(tab);
        settle();
        return true;
    }

    bool signOut()
    {
        if (!openTab(kProfileTab))
            return false;
        auto *tab = window->findChild<ProfileTab *>("profile-tab");
        // Each stage can be absent, for instance while an answer is held, and then the step counts
        // as not taken.
        Tile *entry = tab && tab->isVisible() ? tab->entry("logout") : nullptr;
        if (!entry)
            return false;
        click(entry);
        auto *confirm = shown<Button>("dialog-confirm");
        if (!confirm)
            return false;
        click(confirm);
        return true;
    }

    bool switchOrganization()
    {
        // Only alice's two accounts are joined by a switch. From the first the target is the other
        // organization, and from there it is the first again; for carol, or with nobody signed in,
        // there is nothing to do.
        if (state->userId() != aliceId && state->userId() != aliceElsewhereId)
            return false;
        const QString target = state->userId() == aliceId ? otherOrganizationId : organizationId;
        auto *shortcut = shown<QAbstractButton>("quick-org-" + target);
        if (!shortcut || !shortcut->isEnabled())
            return false;
        click(shortcut);
        return true;
    }

    // Types into the open chat's composer, words of the member signed in, and sends them at times; what is left
    // there is a draft.
    bool write(QRandomGenerator &random)
    {
        auto *field = shown<TextArea>("composer-field");
        const QString user = state->userId();
        if (!field || !state->signedIn())
            return false;
        // These words are among the member's secrets, so a draft that outlives a sign-out or a
        // switch is caught as soon as it shows up for another account.
        const QString marker = user == aliceId ? "#草稿-alice" : user == carolId ? "#草稿-carol" : "#草稿-elsewhere";
        field->input()->setFocus();
        type(marker + " ");
        if (random.bounded(2) == 0)
            press(Qt::Key_Return);
        settle();
        return true;
    }

    bool refresh()
    {
        HomePage *page = home();
        if (!page)
            return false;
        click(&page->header().refresh());
        return true;
    }

    void step(QRandomGenerator &random)
    {
        // The hold is set before the action, so that the requests of this very step can meet it.
        maybeHold(random);
        // Of nine draws two sign in, two open a conversation, and one each goes to a tab, leaving
        // the account, a refresh, writing and a new message. Adding bool results counts the steps
        // that could be taken, and a kind that was tried in vain still appears with 0.
        switch (random.bounded(9)) {
        case 0:
            done["sign in"] += signIn("alice");
            break;
        case 1:
            done["sign in"] += signIn("carol");
            break;
        case 2:
        case 3:
            done["open a conversation"] += openConversation(random);
            break;
        case 4:
            // The contacts, the work, the files and the profile among them.
            done["another tab"] += openTab(int(random.bounded(HomePage::kTabCount)));
            break;
        case 5:
            if (random.bounded(2) == 0)
                done["switch"] += switchOrganization();
            else
                done["sign out"] += signOut();
            break;
        case 6:
            done["refresh"] += refresh();
            break;
        case 7:
            done["write"] += write(random);
            break;
        default:
            // The conversation is drawn from those of all accounts, so messages also arrive for
            // members who are not signed in.
            post(owners.keys().at(random.bounded(int(owners.size()))));
            break;
        }
        settle();
        // Half the time the next step comes before this one's answers.
        if (random.bounded(2) == 0)
            letGo();
    }

    QString carolId;
    QString otherOrganizationId;
    QString aliceElsewhereId;
    QString danId;
    // The member whose each conversation is.
    QHash<QString, QString> owners;
    QHash<QString, QStringList> secrets;
    int posted = 0;
    // How often each kind of step could be taken.
    std::map<std::string, int> done;
};

TEST_F(ScreenSessionsTest, ARandomSequenceThroughTheScreensShowsNothingOfAnotherAccount)
{
    QRandomGenerator random(faultSeed());
    start();
    window->resize(kWideWindow);
    settle();
    QHash<QString, int> shown;
    // Stopping at the first failure keeps its report from being buried under later steps that find
    // the same leftover.
    for (int index = 0; index < kSteps && !HasFailure(); ++index) {
        SCOPED_TRACE(testing::Message() << "step " << index);
        step(random);
        expectNothingOfOthers("after the step");
        if (home())
            shown[state->userId()] += 1;
    }
    // The last step may have left answers held, so they are let in and the screens checked once
    // more.
    letGo();
    expectNothingOfOthers("at the end");
    // The counts are printed and not asserted. They show whether a run really reached the home
    // screen as each account, since a run that hardly left the sign-in page would pass as well.
    std::printf("steps on the home screen: alice %d, alice elsewhere %d, carol %d\n", shown.value(aliceId),
                shown.value(aliceElsewhereId), shown.value(carolId));
    for (const auto &[kind, count] : done)
        std::printf("%s: %d\n", kind.c_str(), count);
}

} // namespace
} // namespace dravik::test
