/*
 * Follows a read mark from markRead() to the service's answer and into the device's storage. A
 * mark lowers the unread count and enters the local store at once, while its report to the service
 * may be held back, fail or be overtaken by a higher sequence. Unreported marks are kept in the
 * vault under the organization's id, together with the account that owns them, and are sent when
 * that account returns. The tests compare the state's own view, the store, the vault entries and
 * the requests the service logged.
 */
#include "core/state/read_state.h"

#include "core/state/account_caches.h"
#include "core/store/local_store.h"
#include "signed_in_state.h"
#include "support/manual_clock.h"

namespace dravik::test {
namespace {

using standin::Fault;
using testing::ElementsAre;
using testing::IsEmpty;

class ReadStateTest : public SignedInStateTest {
protected:
    ReadStateTest()
    {
        // The messages get the sequences 1 to 10 and all come from bobId, so a mark at n leaves
        // aliceId 10 - n unread.
        for (int seq = 1; seq <= 10; ++seq)
            service.domain().conversations().post(directId, bobId, "text", QJsonObject{{"text", QString::number(seq)}});
    }

    ReadState &reads() { return state().reads(); }

    // The sequences the service was told, in order.
    QList<qint64> reported()
    {
        QList<qint64> seqs;
        for (const auto &request : service.server().logged("POST", readPath()))
            seqs.append(request.json().value_or(QJsonObject()).value("seq").toInteger());
        return seqs;
    }

    QByteArray readPath() const { return "/v1/conversations/" + directId.toUtf8() + "/read"; }

    // Gives a copy of the direct conversation as the state lists it now, or nothing if it is not
    // listed.
    std::optional<ConversationRecord> listed()
    {
        for (const auto &conversation : state().conversations()) {
            if (conversation.id() == directId)
                return conversation;
        }
        return std::nullopt;
    }

    // The entries are named by organization, not by user. Two accounts of one organization share
    // them, which is why a separate owner entry is kept.
    QString key(const QString &prefix) const { return prefix + organizationId; }
    QString owner(const QString &memberId) const { return accountKey(service.address(), memberId); }
    // A reference to the storage itself: tests plant entries through it before a sign-in and read
    // back what the state wrote.
    QHash<QString, QString> &vault() { return platform.storage->values; }
};

TEST_F(ReadStateTest, ReportsAtOnceThenAtMostOnceASecondAfterAnAcknowledgement)
{
    signIn();
    wait(reads().markRead(directId, 4));
    // markRead() returns before its report is answered, so the acknowledgement is waited for
    // separately.
    waitUntil([&] { return reads().reportedRead(directId) == 4; });
    EXPECT_EQ(state().unreadCounts().value(directId), 6);
    EXPECT_EQ(wait(store().readSequence(directId)), 4);

    wait(reads().markRead(directId, 6));
    wait(reads().markRead(directId, 7));
    // Both marks fall within the second after the first report, so neither is sent yet. Only the
    // higher one waits, and the count already follows it: 10 - 7 = 3.
    EXPECT_THAT(reported(), ElementsAre(4));
    EXPECT_EQ(reads().pendingRead(directId), 7);
    EXPECT_EQ(state().unreadCounts().value(directId), 3);

    clock.advance(ReadState::kReportInterval);
    waitUntil([&] { return reads().reportedRead(directId) == 7; });
    // The marks 6 and 7 were merged into a single report of 7.
    EXPECT_THAT(reported(), ElementsAre(4, 7));
    EXPECT_EQ(reads().pendingRead(directId), 0);

    // A mark below what the device knows already reports what it knows.
    clock.advance(ReadState::kReportInterval);
    service.domain().conversations().post(directId, bobId, "text", QJsonObject{{"text", "11"}});
    wait(reads().markRead(directId, 2));
    // The lower mark does not take the snapshot back from 7 to 2.
    EXPECT_EQ(reads().snapshotRead(directId), 7);
    EXPECT_THAT(reported(), ElementsAre(4, 7));
}

TEST_F(ReadStateTest, TakesTheServicesHigherReadSequenceFromItsAnswer)
{
    signIn();
    // Reads further at the service without the state knowing, as another device would; the report
    // of 7 is then answered with 9.
    service.domain().conversations().markRead(directId, aliceId, 9);
    wait(reads().markRead(directId, 7));
    // The stored snapshot is the last to learn of the answer.
    waitUntil([&] { return parseReadMap(vault().value(key("reads:"))).value(directId) == 9; });
    // The answer has to reach each place that holds a read sequence: the reported value, the
    // listed conversation and the local store. The pending mark is gone too, as 9 covers 7.
    EXPECT_EQ(reads().reportedRead(directId), 9);
    EXPECT_EQ(listed()->readSeq(), 9);
    EXPECT_EQ(reads().pendingRead(directId), 0);
    EXPECT_EQ(wait(store().readSequence(directId)), 9);
}

TEST_F(ReadStateTest, AFailedReportStaysPendingAndGoesWithTheNextFlush)
{
    signIn();
    service.server().faultRoute("POST", "/v1/conversations/{conversation}/read", Fault::refuse());
    wait(reads().markRead(directId, 5));
    waitUntil([&] { return service.server().logged("POST", readPath()).size() == 1; });
    // The request is logged before the state has dealt with its failure, so the pending value is
    // checked only after things have settled.
    settle();
    EXPECT_EQ(reads().pendingRead(directId), 5);

    service.server().clearFaults();
    // Sends at once: the clock has not moved since the failed report.
    wait(reads().flushRead(directId));
    EXPECT_EQ(reads().reportedRead(directId), 5);
    EXPECT_EQ(service.domain().conversations().readSeq(directId, aliceId), 5);
}

TEST_F(ReadStateTest, ReportsUndeliveredBeforeASessionChangeAreKeptForTheNextSession)
{
    signIn();
    service.server().faultRoute("POST", "/v1/conversations/{conversation}/read", Fault::refuse());
    wait(reads().markRead(directId, 5));
    // Completes although the report is refused, and leaves the mark in the vault.
    wait(reads().reportBeforeSwitch(350ms));
    EXPECT_EQ(parseReadMap(vault().value(key("reads-pending:"))), (QHash<QString, qint64>{{directId, 5}}));

    wait(state().logout());
    service.server().clearFaults();
    signIn();
    // The entry disappears once its reports are delivered, so its absence is the signal to look at
    // the service.
    waitUntil([&] { return !vault().contains(key("reads-pending:")); });
    EXPECT_EQ(service.domain().conversations().readSeq(directId, aliceId), 5);
}

TEST_F(ReadStateTest, AReportThatASwitchCutsOffIsSentOnReturningToTheOrganization)
{
    signIn();
    server().faultRoute("POST", "/v1/conversations/{conversation}/read", Fault::refuse());
    wait(reads().markRead(directId, 5));
    // Here the switch itself has to save the mark; nothing calls reportBeforeSwitch() first. key()
    // still names the organization that was left.
    wait(state().switchOrganization(otherOrganizationId));
    EXPECT_EQ(parseReadMap(vault().value(key("reads-pending:"))), (QHash<QString, qint64>{{directId, 5}}));

    server().clearFaults();
    wait(state().switchOrganization(organizationId));
    waitUntil([&] { return !vault().contains(key("reads-pending:")); });
    EXPECT_EQ(domain().conversations().readSeq(directId, aliceId), 5);
}

TEST_F(ReadStateTest, ReportsLeftOverFromAnEarlierSessionAreSentByTheSameAccountOnly)
{
    // A stored map from conversation id to read sequence, here with the direct conversation at 8.
    const QString leftOver = QString(R"({"%1":8})").arg(directId);
    vault()[key("reads:")] = leftOver;
    vault()[key("reads-pending:")] = leftOver;
    vault()[key("reads-owner:")] = owner(aliceId);

    // Another user of the organization starts without them, and never reports them.
    signIn("bob");
    // Gives a wrong report time to show up before its absence is checked.
    settle();
    EXPECT_EQ(reads().snapshotRead(directId), 0);
    EXPECT_THAT(reported(), IsEmpty());

    // Their first write makes the stored read state theirs, and the other account's pending reports go.
    wait(reads().markRead(directId, 3));
    waitUntil([&] { return vault().value(key("reads-owner:")) == owner(bobId); });
    EXPECT_FALSE(vault().contains(key("reads-pending:")));
    // The map holds 3, not 8: the other account's sequences are replaced, not merged by the higher
    // value.
    EXPECT_EQ(parseReadMap(vault().value(key("reads:"))), (QHash<QString, qint64>{{directId, 3}}));
}

TEST_F(ReadStateTest, ReportsLeftOverFromAnEarlierSessionOfTheSameAccountAreSentAgain)
{
    vault()[key("reads:")] = QString(R"({"%1":8})").arg(directId);
    // Beside the valid 8 stand a text value and a negative one; both are dropped, so the report of
    // 8 is the only request.
    vault()[key("reads-pending:")] = QString(R"({"%1":8,"gone":"x","neg":-1})").arg(directId);
    vault()[key("reads-owner:")] = owner(aliceId);

    signIn();
    // The events of the ten messages start a second refresh, which lists the conversation as the service had it
    // before the report and raises its read sequence again a few steps later.
    waitUntil([&] { return !vault().contains(key("reads-pending:")) && !state().refreshRunning(); });
    EXPECT_THAT(reported(), ElementsAre(8));
    EXPECT_EQ(reads().snapshotRead(directId), 8);
    EXPECT_EQ(listed()->readSeq(), 8);
}

TEST_F(ReadStateTest, LeftOverReportsThatHoldNothingAreLeftAsTheyAre)
{
    vault()[key("reads-owner:")] = owner(aliceId);
    // An empty map, an array instead of a map, and a map whose only sequence is zero: none holds a
    // report to send.
    for (const QString stored : {"{}", "[8]", "{\"x\":0}"}) {
        vault()[key("reads-pending:")] = stored;
        signIn();
        wait(reads().retryPending());
        // The entry is neither removed nor rewritten, down to its exact text.
        EXPECT_EQ(vault().value(key("reads-pending:")), stored);
        // Signing out lets the next round plant its entry before a new session reads it.
        wait(state().logout());
    }
    EXPECT_THAT(reported(), IsEmpty());
}

TEST_F(ReadStateTest, StoredReadMapsAreReadLeniently)
{
    // Only positive numbers are kept, with fractions cut off: 2.7 becomes 2, while 0, -4, the text
    // "5" and null are dropped.
    EXPECT_EQ(parseReadMap(R"({"a":3,"b":2.7,"c":0,"d":-4,"e":"5","f":null})"),
              (QHash<QString, qint64>{{"a", 3}, {"b", 2}}));
    // A missing value, an array, broken JSON and a bare number all give an empty map instead of an
    // error.
    for (const auto &unreadable : {std::optional<QString>(), std::optional<QString>("[1]"), std::optional<QString>("{"),
                                   std::optional<QString>("7")})
        EXPECT_THAT(parseReadMap(unreadable), IsEmpty());
    EXPECT_EQ(parseReadMap(writeReadMap({{"x", 12}})), (QHash<QString, qint64>{{"x", 12}}));
}

} // namespace
} // namespace dravik::test
