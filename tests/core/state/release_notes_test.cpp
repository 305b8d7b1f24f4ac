// The release notes of a signed-in scope, against the stand-in service over TLS.
#include "core/state/release_notes.h"
#include "signed_in_state.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace dravik::test {
namespace {

using standin::Fault;

// Checks release notes at two levels: appReleaseNotes() parsing a reply on its own, and the
// ReleaseNotes object a signed-in state hands out. The parser tests build replies with item() and
// reply() and change only the fields under test. The others seed the service, sign in, and take
// the object from ensureReleaseNotes(), which gives back the same one until the scope changes.
// That object loads the list, keeps it through failures and reads the seen flag from secure
// storage, so these tests watch the request log and the storage as well as the list.
QJsonObject item(const QJsonObject &changes = {})
{
    QJsonObject release{{"id", "r"},
                        {"version", "0.6.0"},
                        {"title", "标题"},
                        {"platforms", QJsonArray{"windows"}},
                        {"published_at", "2026-03-01T08:00:00Z"}};
    // insert() replaces the value of a key that is already there, so a change can override a
    // default or add a key such as "changes". It can't take a key away, which is why the entry
    // without a date needs its own remove().
    for (auto it = changes.begin(); it != changes.end(); ++it)
        release.insert(it.key(), it.value());
    return release;
}

QJsonObject reply(const QJsonArray &releases)
{
    return {{"schema_version", 1}, {"releases", releases}};
}

QStringList ids(const QList<ReleaseNote> &notes)
{
    QStringList ids;
    for (const ReleaseNote &note : notes)
        ids.append(note.id);
    return ids;
}

TEST(AppReleaseNotes, KeepsThisPlatformsReleasesUpToTheInstalledOneNewestFirst)
{
    QJsonObject undated = item({{"id", "absent-date"}});
    undated.remove("published_at");
    // Four of the twelve entries survive. The installed build is 0.6.9+20, so 0.6.9+21 is dropped
    // on its build number alone. Version outranks date: "old" carries a later date than
    // "same-early" but sorts last, and only the two 0.6.2 entries are ordered by date.
    const QJsonArray releases{
        undated,
        item({{"id", "old"}, {"version", "0.5.10"}}),
        item({{"id", "installed"}, {"version", "0.6.9+20"}}),
        item({{"id", "newer"}, {"version", "0.6.9+21"}}),
        item({{"id", "mac"}, {"platforms", QJsonArray{"macos"}}}),
        item({{"id", "undated"}, {"published_at", "soon"}}),
        item({{"id", "same-early"}, {"version", "0.6.2"}, {"published_at", "2026-01-01T00:00:00Z"}}),
        item({{"id", "same-late"}, {"version", "0.6.2"}, {"published_at", "2026-02-01T00:00:00Z"}}),
        item({{"id", "untitled"}, {"title", 3}}),
        item({{"id", "no-platforms"}, {"platforms", "windows"}}),
        item({{"id", "bad-version"}, {"version", "0.6"}}),
        QJsonValue("not an object"),
    };
    const auto notes = appReleaseNotes(reply(releases));
    EXPECT_EQ(ids(notes), (QStringList{"installed", "same-late", "same-early", "old"}));
    // item() sets no "changes", so an absent list reads as empty and doesn't cost the release its
    // place.
    EXPECT_TRUE(notes.first().changes.isEmpty());

    // Inside a list, an element that isn't text is skipped: the 2 goes and both its neighbours
    // stay.
    const auto mixed =
        appReleaseNotes(reply({item({{"changes", QJsonArray{"一", 2, "三"}}, {"limitations", QJsonArray{"说明"}}})}));
    EXPECT_EQ(mixed.first().changes, (QStringList{"一", "三"}));
    EXPECT_EQ(mixed.first().limitations, QStringList{"说明"});
}

// The line between dropping one release and refusing the reply is fine: the date "soon" or the
// title 3 loses only its own entry, while a date given as a number or a "changes" that isn't an
// array throws for everything.
TEST(AppReleaseNotes, AWrongShapeFailsTheWholeList)
{
    const QJsonObject failing[] = {
        {{"schema_version", 2}, {"releases", QJsonArray{}}},
        {{"schema_version", 1}, {"releases", QJsonObject{}}},
        reply({item({{"changes", "一"}})}),
        reply({item({{"limitations", 1}})}),
        reply({item({{"published_at", 20260301}})}),
    };
    for (const QJsonObject &bad : failing)
        EXPECT_THROW(appReleaseNotes(bad), FormatError) << QJsonDocument(bad).toJson().toStdString();
}

class ReleaseNotesTest : public SignedInStateTest {
protected:
    // The first release matches the installed version and the second is older, so a good load
    // gives two entries, of which one can be unseen.
    ReleaseNotesTest()
    {
        service.releases().addRelease("0.6.9+20", "消息撤回", {"支持撤回两分钟内的消息"}, {"撤回后对方仍可能看到通知"});
        service.releases().addRelease("0.6.8", "文件夹", {"组织文件支持文件夹"}, {}, "2026-02-01");
    }
    qsizetype releaseRequests() { return requests("GET", "/releases"); }
};

TEST_F(ReleaseNotesTest, TheInstalledReleaseIsUnseenOnceAndAcknowledgedForTheMachine)
{
    signIn();
    const auto notes = state().ensureReleaseNotes();
    EXPECT_EQ(state().releaseNotes(), notes);
    EXPECT_EQ(state().ensureReleaseNotes(), notes);

    // Nothing has called load() yet: the question itself fetches the list. Asked again below, it
    // answers nothing, even before the acknowledgement.
    const auto unseen = wait(notes->unseenInstalledRelease());
    ASSERT_TRUE(unseen);
    EXPECT_EQ(unseen->title, "消息撤回");
    EXPECT_EQ(unseen->limitations, QStringList{"撤回后对方仍可能看到通知"});
    EXPECT_EQ(notes->releases().size(), 2);
    EXPECT_FALSE(wait(notes->unseenInstalledRelease()));

    EXPECT_TRUE(wait(notes->acknowledgeInstalledRelease()));
    // The key holds platform and version but no account, so the flag set under Alice also answers
    // for Bob.
    EXPECT_EQ(platform.storage->values.value("release_notes_seen:windows:0.6.9+20"), "1");

    // Another scope asks again, and the flag answers without the service.
    wait(state().logout());
    EXPECT_FALSE(state().releaseNotes());
    EXPECT_TRUE(notes->isDisposed());
    EXPECT_TRUE(notes->releases().isEmpty());
    signIn("bob");
    // Cleared after Bob's sign-in, so the count below covers only the question.
    server().clearLog();
    EXPECT_FALSE(wait(state().ensureReleaseNotes()->unseenInstalledRelease()));
    EXPECT_EQ(releaseRequests(), 0);
}

TEST_F(ReleaseNotesTest, NothingIsUnseenWithoutNotesForTheInstalledVersionOrWhenStorageFails)
{
    signIn();
    // With the flag unreadable the answer is "nothing unseen", and no request goes out, so storage
    // is asked before the service.
    platform.storage->brokenKeys.insert(ReleaseNotes::seenKey());
    const auto notes = state().ensureReleaseNotes();
    EXPECT_FALSE(wait(notes->unseenInstalledRelease()));
    EXPECT_EQ(releaseRequests(), 0);

    platform.storage->brokenKeys.clear();
    // The entry keeps the default version 0.6.0, so the list has a release but none for 0.6.9+20.
    // Acknowledging then returns false and writes no flag.
    service.releases().setReply(reply({item({{"id", "older"}})}));
    wait(state().switchOrganization(otherOrganizationId));
    const auto other = state().ensureReleaseNotes();
    EXPECT_NE(other, notes);
    EXPECT_FALSE(wait(other->unseenInstalledRelease()));
    EXPECT_EQ(ids(other->releases()), QStringList{"older"});
    EXPECT_FALSE(other->installedRelease());
    EXPECT_FALSE(wait(other->acknowledgeInstalledRelease()));
    EXPECT_FALSE(platform.storage->values.contains(ReleaseNotes::seenKey()));
}

TEST_F(ReleaseNotesTest, AFailedLoadKeepsTheListAndTheNextGoodOneClearsTheError)
{
    signIn();
    const auto notes = state().ensureReleaseNotes();
    wait(notes->load());
    ASSERT_EQ(notes->releases().size(), 2);

    for (const auto &bad : {reply({item({{"changes", "一"}})}), QJsonObject{{"schema_version", 2}}}) {
        service.releases().setReply(bad);
        wait(notes->load());
        EXPECT_EQ(notes->error(), "暂时无法加载更新日志，请重试");
        EXPECT_EQ(notes->releases().size(), 2);
        EXPECT_FALSE(notes->isLoading());
    }
    // Two refusals, so that one repeat of the request would fail too.
    server().faultNext(Fault::refuse(), 2);
    wait(notes->load());
    EXPECT_EQ(notes->error(), "暂时无法加载更新日志，请重试");

    service.releases().setReply(reply({item({{"id", "only"}})}));
    server().clearLog();
    const auto first = notes->load();
    // Started before the first load has ended, this one shares its request, hence the count of 1.
    const auto joined = notes->load();
    EXPECT_TRUE(notes->isLoading());
    wait(first);
    wait(joined);
    EXPECT_EQ(releaseRequests(), 1);
    EXPECT_FALSE(notes->error());
    EXPECT_EQ(ids(notes->releases()), QStringList{"only"});
}

TEST_F(ReleaseNotesTest, AReplyAfterTheScopeChangedIsDroppedAndTellsNobody)
{
    signIn();
    const auto notes = state().ensureReleaseNotes();
    QSignalSpy changes(notes.get(), &ReleaseNotes::changed);
    server().faultRoute("GET", "/v1/releases", Fault::delayBy(1s));
    const auto loading = notes->load();
    // The start of a load is signalled before load() returns.
    EXPECT_EQ(changes.size(), 1);
    waitForRequests("GET", "/releases");

    state().raiseAccessRevision();
    EXPECT_FALSE(notes->isCurrent());
    clock.advance(1s);
    wait(loading);
    EXPECT_TRUE(notes->releases().isEmpty());
    // Still the one signal from the start: the end of a stale load isn't announced either.
    EXPECT_EQ(changes.size(), 1);

    // The outdated object is replaced on the next ask, and the old one is disposed by then.
    const auto renewed = state().ensureReleaseNotes();
    EXPECT_NE(renewed, notes);
    EXPECT_TRUE(notes->isDisposed());
    EXPECT_TRUE(renewed->isCurrent());
}

} // namespace
} // namespace dravik::test
