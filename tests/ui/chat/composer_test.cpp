/*
 * Drives the composer through real key presses and clicks, then checks its text, its signals, the
 * widgets in view and the drafts held in the shared state. Each test opens a direct or a group
 * conversation first, and the choice matters because mentions exist only in the group. Opening
 * another conversation deletes the composer before it, so what survives a switch must come from
 * the stored drafts. Signal spies count the requests to send, paste or attach, which the composer
 * only announces.
 */
#include "composer_fixture.h"
#include "core/state/conversation_operations.h"
#include "support/paths.h"
#include "ui/kit/button.h"
#include "ui/kit/text_field.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>

namespace dravik::test {
namespace {

class ComposerTest : public ComposerFixture {};

TEST_F(ComposerTest, EnterSendsButShiftEnterBreaksTheLineAndNeverWhileAnInputMethodComposes)
{
    Composer &composer = open(direct());
    QSignalSpy sends(&composer, &Composer::sendRequested);

    key(Qt::Key_Return);
    EXPECT_EQ(sends.count(), 0) << "nothing to send";

    type("hi");
    key(Qt::Key_Return, Qt::ShiftModifier);
    type("there");
    EXPECT_EQ(composer.text(), "hi\nthere");
    EXPECT_EQ(sends.count(), 0);

    // From here "ni" is an unfinished composition. Both Return and the keypad's Enter are tried,
    // since Qt reports them as different keys.
    preedit("ni");
    key(Qt::Key_Return);
    key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(sends.count(), 0) << "Enter belongs to the input method while it composes";
    type("你");
    // The composed "ni" is absent: it was never part of the text, only the character typed
    // afterwards is.
    EXPECT_EQ(composer.text(), "hi\nthere你");

    key(Qt::Key_Return);
    EXPECT_EQ(sends.count(), 1);
    EXPECT_EQ(composer.message().text, "hi\nthere你");
}

TEST_F(ComposerTest, CtrlVAsksThePageToPasteWithATextFallback)
{
    Composer &composer = open(direct());
    QSignalSpy pastes(&composer, &Composer::pasteRequested);
    key(Qt::Key_V, Qt::ControlModifier);
    key(Qt::Key_V, Qt::MetaModifier);
    key(Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    // Control+V and Meta+V ask once each and Control+Alt+V does not, which makes two. The
    // assertion also guards the index on the next line.
    ASSERT_EQ(pastes.count(), 2);
    EXPECT_TRUE(pastes[0][0].toBool());
    // Control with Alt is how some layouts type a character, so it types.
    composer.pastePlainText("@周");
    // The "v" comes from the Control+Alt+V press. The two paste requests inserted nothing
    // themselves; text arrives only through pastePlainText().
    EXPECT_EQ(composer.text(), "v@周");
}

TEST_F(ComposerTest, AMentionIsChosenByKeyboardAndReplacesOnlyTheSignAndItsQuery)
{
    Composer &composer = open(group());
    QSignalSpy sends(&composer, &Composer::sendRequested);

    type("hi @");
    ASSERT_TRUE(shown("mention-picker"));
    EXPECT_TRUE(shown("mention-option-" + m_bobId));
    EXPECT_TRUE(shown("mention-option-" + m_agentId));
    EXPECT_EQ(find("mention-option-" + m_aliceId), nullptr) << "the user is no candidate";
    EXPECT_EQ(find("mention-option-" + m_bobId)->accessibleName(), "周明，群主");

    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Up);
    // Three members less the signed-in user leave two options, and moving the highlight with the
    // arrow keys keeps both.
    EXPECT_EQ(find<QWidget>("mention-picker")->findChildren<QAbstractButton *>().size(), 2);
    // The query is what follows the sign, without the sign itself. It matches Bob alone, so Return
    // picks him wherever the arrows had left the highlight.
    type("周");
    EXPECT_EQ(composer.mention().query, "周");
    key(Qt::Key_Return);
    EXPECT_EQ(sends.count(), 0) << "Enter chose the member";
    // Only "@周" was replaced. The "hi " before it stays, and a space follows the name so that
    // typing can go on.
    EXPECT_EQ(composer.text(), "hi @周明 ");
    EXPECT_FALSE(composer.mentionOpen());
    EXPECT_EQ(composer.message().mentionIds, QStringList{m_bobId});

    // The caret moved away without a change of text: the choice still takes only "@" and the query.
    type("and @小");
    // The picker stays open on "@小" although the caret now stands at 0, so the choice has to use
    // the remembered place of the mention and not the caret.
    moveCaret(0);
    click(find("mention-option-" + m_agentId));
    EXPECT_EQ(composer.text(), "hi @周明 and @小维 ");
    // The caret jumps from 0 to just behind the inserted name, which here is the end of the text.
    EXPECT_EQ(composer.field().input()->textCursor().position(), composer.text().size());
    EXPECT_EQ(state().conversationOperations().draft("g1"), composer.text());

    // No member matches "zz". The picker is still shown, but it has nothing to choose and leaves
    // Enter to the composer.
    type("@zz");
    EXPECT_TRUE(shown("mention-picker"));
    key(Qt::Key_Return);
    EXPECT_EQ(sends.count(), 1) << "with no match Enter sends";
}

TEST_F(ComposerTest, TheMentionClosesOutOfReachAndNeverOpensInADirectConversation)
{
    // The local reference hides the method of the same name, hence the explicit this. It must not
    // be used after the next open(), which deletes its composer.
    Composer &direct = open(this->direct());
    type("@");
    EXPECT_FALSE(direct.mentionOpen());
    EXPECT_FALSE(shown("mention-picker"));

    Composer &group = open(this->group());
    // The limit counts the query without its sign: 31 characters keep the mention open, the 32nd
    // closes it, and deleting that one opens it again.
    type("@" + QString(31, u'a'));
    EXPECT_TRUE(group.mentionOpen());
    EXPECT_TRUE(shown("mention-picker"));
    type("a");
    EXPECT_FALSE(group.mentionOpen());
    key(Qt::Key_Backspace);
    EXPECT_TRUE(group.mentionOpen());
    key(Qt::Key_Escape);
    EXPECT_FALSE(shown("mention-picker"));
}

TEST_F(ComposerTest, ADraftSurvivesASwitchWithItsSecretFlag)
{
    open(direct());
    click(find("more-button"));
    click(find("more-secret"));
    type("pin 4321");

    // This deletes the composer with the secret text. The group must start empty and not secret,
    // which shows that drafts are kept per conversation.
    open(group());
    EXPECT_EQ(m_composer->text(), "");
    EXPECT_FALSE(m_composer->secretMode());
    type("plain");

    Composer &back = open(direct());
    EXPECT_EQ(back.text(), "pin 4321");
    EXPECT_TRUE(back.secretMode());
    EXPECT_TRUE(shown("composer-field"));
    EXPECT_EQ(back.field().input()->placeholderText(), "保密消息（仅真人可见，不经过 Agent）");
    EXPECT_TRUE(back.message().secret);
    // takeText() returns the kind of message to send and also removes the text from the composer.
    EXPECT_EQ(back.takeText(back.message()), "secret");

    // Taking the secret text in the direct conversation left the group's own draft as it was.
    Composer &other = open(group());
    EXPECT_EQ(other.text(), "plain");
    EXPECT_FALSE(other.message().secret);
}

TEST_F(ComposerTest, ASendTakesOnlyItsTextAndAFailedOneGivesItBack)
{
    Composer &composer = open(direct());
    type("first");
    // A snapshot of what is being sent. Typing goes on while the send is under way, so the
    // composer's text and the message differ from here.
    const ComposerMessage message = composer.message();
    type(" later");

    EXPECT_EQ(composer.takeText(message), "text");
    // The text was "first later"; taking "first" leaves the rest with its leading space, and the
    // stored draft follows at once.
    EXPECT_EQ(composer.text(), " later");
    EXPECT_EQ(state().conversationOperations().draft(m_directId), " later");

    composer.returnText(message);
    // The returned text goes in front of what was typed since, joined by a line break: "first",
    // then " later".
    EXPECT_EQ(composer.text(), "first\n later");
    EXPECT_EQ(state().conversationOperations().draft(m_directId), "first\n later");

    // A secret that fails comes back secret, and after a secret goes out the mode ends.
    const ComposerMessage secret{.taken = "pin", .text = "pin", .secret = true};
    composer.returnText(secret);
    EXPECT_TRUE(composer.secretMode());
    // The secret flag is stored with the draft right away, so a switch of conversation at this
    // point would not lose it.
    EXPECT_TRUE(state().conversationOperations().draftIsSecret(m_directId));
    composer.endSecretMode();
    EXPECT_FALSE(composer.secretMode());
}

TEST_F(ComposerTest, TheLastButtonIsMoreUntilThereIsSomethingToSend)
{
    Composer &composer = open(direct());
    // Spaces alone do not count as something to send; the first visible character swaps the two
    // buttons.
    type("   ");
    EXPECT_TRUE(shown("more-button"));
    EXPECT_FALSE(shown("send-button"));
    type("x");
    EXPECT_TRUE(shown("send-button"));
    EXPECT_FALSE(shown("more-button"));

    QSignalSpy sends(&composer, &Composer::sendRequested);
    // A send under way must block both routes, the button and the Enter key. The text stays, so
    // the click further down can still send it.
    composer.setSending(true);
    EXPECT_FALSE(find("send-button")->isEnabled());
    key(Qt::Key_Return);
    EXPECT_EQ(sends.count(), 0) << "one send at a time";
    composer.setSending(false);
    click(find("send-button"));
    EXPECT_EQ(sends.count(), 1);
}

TEST_F(ComposerTest, EmojiGoInAtTheSelectionAndThePanelsCloseEachOther)
{
    Composer &composer = open(direct());
    type("abcd");
    QTextCursor cursor = composer.field().input()->textCursor();
    cursor.setPosition(1);
    // Selects positions 1 to 3, the "bc" of "abcd". The first emoji replaces it and the second
    // lands behind the first, giving "a👍🎉d".
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    composer.field().input()->setTextCursor(cursor);

    click(find("emoji-button"));
    EXPECT_TRUE(shown("emoji-panel"));
    EXPECT_EQ(find<IconButton>("emoji-button")->toolTip(), "收起表情");
    click(find("emoji-0"));
    click(find("emoji-3"));
    EXPECT_EQ(composer.text(), "a👍🎉d");
    EXPECT_TRUE(shown("emoji-panel")) << "the panel stays for the next one";
    EXPECT_EQ(state().conversationOperations().draft(m_directId), "a👍🎉d");

    click(find("more-button"));
    EXPECT_TRUE(composer.morePanelOpen());
    EXPECT_FALSE(shown("emoji-panel"));
    click(find("emoji-button"));
    EXPECT_FALSE(composer.morePanelOpen());
    click(find("emoji-close"));
    EXPECT_FALSE(shown("emoji-panel"));
    EXPECT_TRUE(composer.field().input()->hasFocus());

    // Escape closes either panel from the button that opened it; the text has the focus again.
    for (const char *button : {"emoji-button", "more-button"}) {
        click(find(button));
        // The key goes to the button and not to the text field, so Escape has to work while the
        // focus is outside the text.
        QTest::keyClick(find(button), Qt::Key_Escape);
        settle();
        EXPECT_FALSE(composer.morePanelOpen() || composer.emojiPanelOpen()) << button;
        EXPECT_TRUE(composer.field().input()->hasFocus()) << button;
    }
}

TEST_F(ComposerTest, TheModesShowTheirLinesAndHints)
{
    Composer &composer = open(direct());
    QSignalSpy attaches(&composer, &Composer::attachRequested);
    click(find("more-button"));
    click(find("more-markdown"));
    EXPECT_TRUE(composer.markdownMode());
    EXPECT_FALSE(composer.morePanelOpen());
    EXPECT_EQ(composer.field().input()->placeholderText(), "Markdown 信息");
    // Markdown is still on when secret is chosen. The hint is then the one for secret, and so is
    // the kind that takeText() returns.
    click(find("more-button"));
    click(find("more-secret"));
    EXPECT_EQ(composer.field().input()->placeholderText(), "保密消息（仅真人可见，不经过 Agent）");
    EXPECT_TRUE(composer.field().input()->hasFocus());
    type("**b**");
    EXPECT_EQ(composer.takeText(composer.message()), "secret") << "secret wins over Markdown";

    click(find("more-button"));
    // While attaching, choosing another image is blocked but the modes stay available.
    composer.setAttaching(true);
    EXPECT_FALSE(find("more-image")->isEnabled());
    EXPECT_TRUE(find("more-secret")->isEnabled());
    composer.setAttaching(false);
    click(find("more-video"));
    ASSERT_EQ(attaches.count(), 1);
    // The signal's first argument names the kind of attachment asked for.
    EXPECT_EQ(attaches[0][0].toString(), "video");
    EXPECT_FALSE(composer.morePanelOpen());
}

TEST_F(ComposerTest, PendingImagesShowAsTilesThatCanBeRemoved)
{
    Composer &composer = open(direct());
    // Created without a parent; shown() can find it later only because the composer takes it into
    // the window.
    auto *capabilities = new QWidget;
    capabilities->setObjectName("capabilities");
    composer.setCapabilitiesStrip(capabilities);
    EXPECT_FALSE(shown("capabilities"));
    const QString folder = m_platform.platform().folders.temporary;
    QDir().mkpath(folder);
    QList<PendingImagePtr> images;
    for (const QString name : {"a.png", "b.png"}) {
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(name == "a.png" ? Qt::darkCyan : Qt::darkMagenta);
        // Real files are needed because removing a tile must also delete its file from disk.
        ASSERT_TRUE(picture.save(folder + "/" + name));
        images.append(std::make_shared<PendingImage>(name, folder + "/" + name, 300, 200));
        composer.pendingImages().add(images.last());
    }
    click(find("more-button"));
    EXPECT_TRUE(shown("capabilities"));
    // Announces the images added above. It closes the more panel, yet the strip that had appeared
    // with the panel stays for the pending images.
    composer.imagesAdded();
    EXPECT_FALSE(composer.morePanelOpen());
    EXPECT_TRUE(shown("pending-image-strip"));
    EXPECT_TRUE(shown("capabilities")) << "while images are pending";
    EXPECT_TRUE(shown("send-button")) << "an image alone can be sent";

    composer.setSending(true);
    EXPECT_FALSE(find("remove-pending-image-" + images[0]->id())->isEnabled());
    composer.setSending(false);
    click(find("remove-pending-image-" + images[0]->id()));
    // The list shrinks first, then file and tile are checked. The test's own shared pointers keep
    // the removed image's id and path readable.
    waitUntil([&] { return composer.pendingImages().images().size() == 1; });
    EXPECT_FALSE(QFile::exists(images[0]->path()));
    EXPECT_EQ(find("pending-image-" + images[0]->id()), nullptr);
    EXPECT_TRUE(shown("pending-image-" + images[1]->id()));
}

TEST_F(ComposerTest, VoiceModeLeavesOnlyTheHoldButtonAndTheMorePanel)
{
    Composer &composer = open(group());
    EXPECT_FALSE(shown("voice-mode-button")) << "no voice mode without a hold-to-talk control";
    auto *hold = new QWidget;
    hold->setObjectName("hold-to-talk");
    composer.setHoldToTalk(hold);
    click(find("more-button"));
    click(find("more-markdown"));
    // Typed text and an open mention picker give voice mode something to hide.
    type("@");
    ASSERT_TRUE(shown("mention-picker"));

    click(find("voice-mode-button"));
    EXPECT_TRUE(composer.voiceMode());
    EXPECT_EQ(find("voice-mode-button")->accessibleName(), "切换文字");
    EXPECT_TRUE(shown("hold-to-talk"));
    for (const char *hidden : {"composer-field", "emoji-button", "mention-picker", "emoji-panel", "send-button"})
        EXPECT_FALSE(shown(hidden)) << hidden;
    EXPECT_TRUE(shown("more-button")) << "even with text typed";

    click(find("more-button"));
    click(find("more-secret"));
    EXPECT_TRUE(composer.secretMode());
    EXPECT_TRUE(composer.voiceMode()) << "secret mode keeps voice mode";

    composer.setCaptureBusy(true);
    for (const char *resting : {"voice-mode-button", "more-button"})
        EXPECT_FALSE(find(resting)->isEnabled()) << resting;
    composer.setCaptureBusy(false);

    click(find("more-button"));
    click(find("more-markdown"));
    EXPECT_FALSE(composer.voiceMode()) << "Markdown leaves voice mode";
    EXPECT_TRUE(shown("composer-field"));
    // The text typed before voice mode was only hidden and is back unchanged.
    EXPECT_EQ(composer.text(), "@");
}

} // namespace
} // namespace dravik::test
