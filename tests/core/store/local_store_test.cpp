/*
 * Runs the local store against a real SQLite file in a temporary folder and checks what its calls
 * leave there. Small builders turn short arguments into the records, events and outbox payloads
 * that the tests feed in, and the fixture opens a store before each test and closes it afterwards.
 * Work on the store comes back as tasks, so wait() finishes one before the next line looks at its
 * effect, except where a test queues two on purpose. Most checks read back through the store; the
 * ids of stored events come from a second connection to the same file.
 */
#include "base/json.h"
#include "core/store/database.h"
#include "core/store/local_store.h"
#include "support/manual_clock.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace dravik::test {
namespace {

// The rights of the owner, the group and everyone else; Qt adds those of the current user.
constexpr auto kOwnerAndOthers = QFileDevice::Permissions(0x7077);

QJsonObject object(const QString &text)
{
    return json::parseObject(text.toUtf8());
}

// The arguments go into the JSON text as they are, so they must need no escaping. A client id is
// spliced in before the closing brace: with "q1" the text ends in ,"client_message_id":"q1"}.
// Without one the key is absent, not empty.
MessageRecord message(const QString &id, const QString &conversation, qint64 seq, const QString &clientId = {})
{
    auto text = QString(R"({"id":"%1","conversation_id":"%2","seq":%3,"kind":"text","body":{"text":"hi %1"}})")
                    .arg(id, conversation)
                    .arg(seq);
    if (!clientId.isEmpty())
        text.insert(text.size() - 1, QString(R"(,"client_message_id":"%1")").arg(clientId));
    return MessageRecord(object(text));
}

// The top-level conversation id is left out unless given, so a conversation.deleted event built
// here names its conversation in its data alone.
EventRecord event(qint64 id, const QString &type, const QJsonObject &data, const QString &conversation = {})
{
    QJsonObject json{{"id", id}, {"type", type}, {"data", data}};
    if (!conversation.isEmpty())
        json.insert("conversation_id", conversation);
    return EventRecord(json);
}

EventRecord messageEvent(qint64 id, const MessageRecord &message)
{
    return event(id, "message.created", message.json(), message.conversationId());
}

// The keys keep the order written here, so equal arguments give equal bytes and a test can compare
// a stored payload with a second call.
QByteArray queued(const QString &clientId, const QString &text = "hello")
{
    return OrderedJson{{"client_message_id", clientId}, {"kind", "text"}, {"body", OrderedJson{{"text", text}}}}
        .bytes();
}

// Keeps the order of the list, so comparing the result checks the order of the messages as well as
// which ones are there.
QStringList ids(const QList<MessageRecord> &messages)
{
    QStringList found;
    for (const auto &message : messages)
        found.append(message.id());
    return found;
}

QStringList outboxIds(const QList<OutboxRow> &rows)
{
    QStringList found;
    for (const auto &row : rows)
        found.append(row.id);
    return found;
}

class LocalStoreTest : public testing::Test {
protected:
    void SetUp() override { store = wait(LocalStore::open(path())); }

    void TearDown() override
    {
        // Null when a test has dropped its store, having closed it itself.
        if (store)
            wait(store->close());
    }

    QString path() const { return LocalStore::databasePath(folder.path() + "/databases", "account"); }

    // Closes fully before opening again, so what a test reads afterwards has come from the file
    // and not from the old store's memory.
    void reopen()
    {
        wait(store->close());
        store = wait(LocalStore::open(path()));
    }

    // The ids of the stored events, read past the store's interface.
    QList<qint64> storedEventIds()
    {
        // Opened beside the store's own connection, so it sees only what the store has committed;
        // rows of a page that was rolled back can't show up here.
        Database database(path());
        Statement query(database, "SELECT id FROM events ORDER BY id");
        QList<qint64> found;
        while (query.step())
            found.append(query.integer(0));
        return found;
    }

    // Declared before the store and so destroyed after it: the folder is removed only once the
    // fixture has let go of the store.
    QTemporaryDir folder;
    std::shared_ptr<LocalStore> store;
};

TEST_F(LocalStoreTest, KeepsItsFilePrivateAndItsRecordsOverAReopen)
{
    // Equality after masking asks for both owner rights and at the same time rules out any right
    // of the group or of others.
    EXPECT_EQ(QFile::permissions(path()) & kOwnerAndOthers, QFile::ReadOwner | QFile::WriteOwner);
    wait(store->setMetadata("preview_cursor", "17"));
    wait(store->saveMessages({message("m1", "c1", 1)}));
    wait(store->enqueue("c1", queued("q1")));
    reopen();

    EXPECT_EQ(wait(store->metadata("preview_cursor")), "17");
    EXPECT_EQ(wait(store->metadata("absent")), std::nullopt);
    EXPECT_EQ(ids(wait(store->messages("c1"))), QStringList{"m1"});
    EXPECT_EQ(outboxIds(wait(store->pending())), QStringList{"q1"});
    // Saving and queueing remove nothing, so the revision hasn't moved.
    EXPECT_EQ(store->revision(), 0u);
    // The journal files beside the database carry the same records, so they have to be just as
    // private.
    for (const auto &file : QDir(QFileInfo(path()).path()).entryInfoList(QDir::Files))
        EXPECT_EQ(file.permissions() & kOwnerAndOthers, QFile::ReadOwner | QFile::WriteOwner)
            << file.fileName().toStdString();
}

TEST_F(LocalStoreTest, DeletingADatabaseTakesItsJournalFiles)
{
    wait(store->setMetadata("k", "v"));
    // Shows that the log really exists beside an open store. Closing the last connection normally
    // removes it, which is why the strays below are made by hand.
    ASSERT_TRUE(QFile::exists(path() + "-wal"));
    wait(store->close());
    store.reset();
    // As a crash leaves them.
    for (const auto *suffix : {"-wal", "-shm", "-journal"}) {
        QFile stray(path() + suffix);
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    }
    wait(LocalStore::deleteDatabase(path()));
    EXPECT_EQ(QDir(QFileInfo(path()).path()).entryList(QDir::Files), QStringList());
    // Deleting what is already gone is no error.
    wait(LocalStore::deleteDatabase(path()));

    store = wait(LocalStore::open(path()));
    EXPECT_EQ(wait(store->metadata("k")), std::nullopt);
}

// The log is copied into the database once the store has been left alone, not by whichever commit reaches a size.
TEST_F(LocalStoreTest, AStoreLeftAloneStartsItsLogAgain)
{
    using namespace std::chrono_literals;
    // Time stands still until advance(), so the first 400 commits count as one busy stretch
    // however long they really take.
    ManualClock clock;
    qint64 next = 0;
    // Writes 200 messages, each in a save of its own, and returns the size of the log afterwards.
    // The counter lives outside, so ids and sequence numbers run on from call to call and no
    // message replaces an earlier one.
    const auto save = [&] {
        for (const qint64 last = next + 200; next < last; ++next)
            wait(store->saveMessages({message(QString("m%1").arg(next), "c1", next + 1)}));
        return QFileInfo(path() + "-wal").size();
    };
    const qint64 log = save();
    EXPECT_GT(save(), log) << "nothing is copied while the store is busy";
    const qint64 longest = QFileInfo(path() + "-wal").size();
    clock.advance(1s);
    wait(store->metadata("after the pause"));
    // SQLite restarts a log by overwriting it from the beginning without shortening the file.
    // Another 200 saves therefore fit within the longest size seen, while appending them would
    // have made the file grow.
    EXPECT_LE(save(), longest) << "after a pause the log is written from its start again";
    // Three rounds of 200: copying the log into the database lost none of them.
    EXPECT_EQ(wait(store->messages("c1")).size(), 600);
}

TEST_F(LocalStoreTest, AClosedOrUnopenableStoreFails)
{
    wait(store->close());
    EXPECT_THROW(wait(store->cursor()), StateError);
    // Dropped so that TearDown doesn't close it a second time.
    store.reset();

    const QString notAFile = folder.filePath("folder.db");
    // A folder in the place of the file, which SQLite can't open.
    ASSERT_TRUE(QDir().mkpath(notAFile));
    EXPECT_THROW(wait(LocalStore::open(notAFile)), FileError);
    QFile damaged(folder.filePath("damaged.db"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // SQLite opens a file without looking at its content, so junk comes to light only at the first
    // real access. Opening the store has to include one, or the failure would wait for a later
    // call.
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();
    EXPECT_THROW(wait(LocalStore::open(damaged.fileName())), FileError);
}

TEST_F(LocalStoreTest, APageAppliesWhollyOrNotAtAll)
{
    wait(store->enqueue("c1", queued("q1")));
    wait(store->persistPage({messageEvent(1, message("m1", "c1", 1))}, 1));

    // The sequence number is the text "3" instead of a number, which makes the event invalid.
    const auto broken = event(3, "message.created", object(R"({"id":"m3","conversation_id":"c1","seq":"3"})"), "c1");
    // The sound event comes first. By itself it would store m2 and take q1 out of the outbox, so
    // the checks below show that the failure of the second event undoes work already done for the
    // first.
    const auto page = QList{messageEvent(2, message("m2", "c1", 2, "q1")), broken};
    EXPECT_EQ(failure<FormatError>(store->persistPage(page, 3)).message(), "无效的消息事件");
    EXPECT_EQ(ids(wait(store->messages("c1"))), QStringList{"m1"});
    EXPECT_EQ(outboxIds(wait(store->pending())), QStringList{"q1"});
    EXPECT_EQ(wait(store->cursor()), 1);
    EXPECT_EQ(storedEventIds(), QList<qint64>{1});

    // Pages that name conversations with something other than text fail the same way.
    for (const auto *bad : {R"({"id":4,"type":"conversation.deleted","data":{"id":7}})",
                            R"({"id":4,"type":"x.y","conversation_id":5,"data":{}})",
                            R"({"id":4,"type":"message.created","conversation_id":"c1","data":"m"})"}) {
        // The record is built inside the macro, so the case passes whether its constructor or the
        // store does the throwing. Event 5 is sound and goes first, and must leave no trace
        // either.
        EXPECT_ANY_THROW(
            wait(store->persistPage({messageEvent(5, message("m5", "c1", 5)), EventRecord(object(bad))}, 5)))
            << bad;
    }
    EXPECT_EQ(storedEventIds(), QList<qint64>{1});
    EXPECT_EQ(wait(store->cursor()), 1);
}

TEST_F(LocalStoreTest, StoresEachEventOnceAndRaisesTheCursorOnly)
{
    const auto first = messageEvent(1, message("m1", "c1", 1, "q1"));
    wait(store->enqueue("c1", queued("q1")));
    wait(store->persistPage({first, event(2, "member.updated", object(R"({"id":"u1"})"))}, 2));
    // A page delivered again, with a lower cursor: event 1 gets no second row and the cursor stays
    // at 2.
    wait(store->persistPage({first}, 1));
    EXPECT_EQ(wait(store->cursor()), 2);
    EXPECT_EQ(storedEventIds(), (QList<qint64>{1, 2}));
    // The message of event 1 carried the client id q1, which marks the queued one as sent.
    EXPECT_TRUE(wait(store->pending()).isEmpty());
    // A page without events still moves the cursor, here from 2 to 250.
    wait(store->persistPage({}, 250));
    reopen();
    EXPECT_EQ(wait(store->cursor()), 250);
}

TEST_F(LocalStoreTest, ADeletedConversationLosesEverythingAndTakesNothingNew)
{
    wait(store->enqueue("c1", queued("q1")));
    wait(store->enqueue("c2", queued("q2")));
    wait(store->markRead("c1", 4));
    // Event 1 names c1 at its top level and event 2 only in its data; both have to go with the
    // conversation. Event 3 belongs to c2 and stays.
    wait(store->persistPage({messageEvent(1, message("m1", "c1", 1)),
                             event(2, "conversation.updated", object(R"({"id":"c1","title":"t"})")),
                             messageEvent(3, message("m3", "c2", 1))},
                            3));
    wait(store->persistPage({event(4, "conversation.deleted", object(R"({"id":"c1"})"))}, 4));
    EXPECT_EQ(store->revision(), 1u);

    EXPECT_TRUE(wait(store->messages("c1")).isEmpty());
    EXPECT_EQ(outboxIds(wait(store->pending())), QStringList{"q2"});
    EXPECT_EQ(wait(store->readSequence("c1")), 0);
    // Events 1 and 2 are gone, while the deletion itself is kept as event 4.
    EXPECT_EQ(storedEventIds(), (QList<qint64>{3, 4}));
    // This mark outlives the rows of the conversation.
    EXPECT_EQ(wait(store->metadata("deleted:c1")), "1");
    EXPECT_EQ(wait(store->deletedConversations()), QSet<QString>{"c1"});

    // Late arrivals for c1 are dropped without an error, yet the cursor still moves to 5, so a
    // skipped event doesn't hold back the ones after it.
    wait(store->persistPage({messageEvent(5, message("m5", "c1", 5))}, 5));
    wait(store->saveMessages({message("m6", "c1", 6)}));
    wait(store->markRead("c1", 9));
    EXPECT_TRUE(wait(store->messages("c1")).isEmpty());
    EXPECT_EQ(storedEventIds(), (QList<qint64>{3, 4}));
    EXPECT_EQ(wait(store->readSequence("c1")), 0);
    // Queueing is the exception: it fails aloud, because a message dropped in silence would be
    // lost to the user.
    EXPECT_EQ(failure<StateError>(store->enqueue("c1", queued("q3"))).message(), "会话已删除");
    EXPECT_TRUE(wait(store->exportHistory("c1", 0)).isEmpty());
    EXPECT_EQ(wait(store->cursor()), 5);
}

TEST_F(LocalStoreTest, AHiddenConversationStoresNothingUntilUnhidden)
{
    wait(store->saveMessages({message("m1", "c1", 1)}));
    wait(store->hideConversation("c1"));
    // Hiding removes the stored messages and so counts as a removal.
    EXPECT_EQ(store->revision(), 1u);
    EXPECT_EQ(wait(store->hiddenConversations()), QSet<QString>{"c1"});

    // The event of a hidden conversation is skipped whole, so its outbox row stays.
    wait(store->enqueue("c1", queued("q2")));
    wait(store->persistPage({messageEvent(2, message("m2", "c1", 2, "q2"))}, 2));
    EXPECT_TRUE(wait(store->messages("c1")).isEmpty());
    EXPECT_TRUE(storedEventIds().isEmpty());
    EXPECT_EQ(outboxIds(wait(store->pending())), QStringList{"q2"});
    EXPECT_TRUE(wait(store->exportHistory("c1", 0)).isEmpty());

    // Unhiding only lifts the block. Neither m1, removed by hiding, nor m2, skipped meanwhile,
    // comes back; they would have to be saved again.
    wait(store->unhideConversation("c1"));
    EXPECT_TRUE(wait(store->hiddenConversations()).isEmpty());
    EXPECT_TRUE(wait(store->messages("c1")).isEmpty());
    // The first message stored with client id q2 now takes the outbox row that the skipped event
    // left behind.
    wait(store->saveMessages({message("m3", "c1", 3, "q2")}));
    EXPECT_EQ(ids(wait(store->messages("c1"))), QStringList{"m3"});
    EXPECT_TRUE(wait(store->pending()).isEmpty());
}

TEST_F(LocalStoreTest, SavedMessagesTakeTheirOutboxRowsAndTheirSequenceNumber)
{
    for (const auto *id : {"q1", "q2", "q3"})
        wait(store->enqueue("c1", queued(id)));
    // A message marked local_only isn't stored, but it still clears its outbox row: q2 goes
    // although m9 can't be found.
    auto localOnly = message("m9", "c1", 9, "q2").json();
    localOnly.insert("local_only", true);
    wait(store->saveMessages({message("m1", "c1", 1, "q1"), MessageRecord(localOnly)}));
    EXPECT_EQ(outboxIds(wait(store->pending())), QStringList{"q3"});
    EXPECT_EQ(wait(store->message("m9")), std::nullopt);

    // A new id at a taken sequence number replaces the old row.
    wait(store->saveMessages({message("m1b", "c1", 1)}));
    EXPECT_EQ(ids(wait(store->messages("c1"))), QStringList{"m1b"});
    EXPECT_EQ(wait(store->message("m1")), std::nullopt);

    // One bad message rolls back the list.
    const MessageRecord noSeq(object(R"({"id":"m2","conversation_id":"c1","client_message_id":"q3"})"));
    EXPECT_THROW(wait(store->saveMessages({message("m5", "c1", 5), noSeq})), FormatError);
    EXPECT_EQ(ids(wait(store->messages("c1"))), QStringList{"m1b"});
    EXPECT_EQ(outboxIds(wait(store->pending())), QStringList{"q3"});
}

TEST_F(LocalStoreTest, ReadsMessagesByConversationInSequence)
{
    // Saved out of order and with another conversation in between, so the order read back can't
    // come from the order of insertion.
    wait(store->saveMessages({message("a3", "a", 3), message("a1", "a", 1), message("b7", "b", 7),
                              message("a2", "a", 2), message("a4", "a", 4)}));
    EXPECT_EQ(ids(wait(store->messages("a"))), (QStringList{"a1", "a2", "a3", "a4"}));
    // The page holds the newest two, still in rising order.
    EXPECT_EQ(ids(wait(store->messagesPage("a", 2))), (QStringList{"a3", "a4"}));
    EXPECT_EQ(ids(wait(store->exportHistory("a", 2))), (QStringList{"a3", "a4"}));
    EXPECT_EQ(wait(store->latestMessage("a"))->id(), "a4");
    EXPECT_EQ(wait(store->latestMessage("none")), std::nullopt);
    auto latest = ids(wait(store->latestConversationMessages()));
    // The order among conversations isn't part of what is checked, so the ids are sorted first.
    latest.sort();
    EXPECT_EQ(latest, (QStringList{"a4", "b7"}));
    // Stored as received: keys the client doesn't know survive.
    EXPECT_EQ(wait(store->message("a1"))->json(), message("a1", "a", 1).json());
}

TEST_F(LocalStoreTest, KeepsTheOutboxInOrderAndItsPayloadsByteForByte)
{
    // Quotes and non-ASCII text are what parsing and writing the payload again could spell
    // differently.
    const auto payload = queued("q2", "zeta \"quoted\" 你好");
    wait(store->enqueue("c1", queued("q1")));
    wait(store->enqueue("c2", payload));
    // Queued last although its id sorts first, which tells the order of queueing from the order of
    // ids.
    wait(store->enqueue("c1", queued("q0")));
    // A client id can be queued once only. The rows read below show that the first payload,
    // "hello", stays in place of "again".
    EXPECT_THROW(wait(store->enqueue("c1", queued("q1", "again"))), FileError);
    EXPECT_THROW(wait(store->enqueue("c1", R"({"kind":"text"})")), FormatError);
    wait(store->markError("q2", "被拒绝"));
    // Marking a row that doesn't exist does nothing and isn't an error.
    wait(store->markError("missing", "x"));
    wait(store->markError("q0", "稍后重试"));
    // An empty error clears the earlier one, so q0 ends as if it had not failed.
    wait(store->markError("q0", std::nullopt));
    reopen();

    const auto rows = wait(store->pending());
    EXPECT_EQ(outboxIds(rows), (QStringList{"q1", "q2", "q0"}));
    EXPECT_EQ(rows[0], (OutboxRow{"q1", "c1", queued("q1"), std::nullopt}));
    EXPECT_EQ(rows[1], (OutboxRow{"q2", "c2", payload, "被拒绝"}));
    EXPECT_EQ(rows[2].error, std::nullopt);
}

TEST_F(LocalStoreTest, ReadMarksOnlyRise)
{
    struct Step {
        const char *conversation;
        qint64 seq;
        qint64 stored;
    };
    // For c1 the marks 5, 3, 8 leave 5, 5, 8: the lower one is ignored. A mark of 0 on an
    // untouched conversation reads as 0.
    const Step steps[] = {{"c1", 5, 5}, {"c1", 3, 5}, {"c1", 8, 8}, {"c2", 0, 0}, {"c2", 2, 2}};
    for (const auto &[conversation, seq, stored] : steps) {
        wait(store->markRead(conversation, seq));
        EXPECT_EQ(wait(store->readSequence(conversation)), stored) << conversation << " " << seq;
    }
    // A damaged mark counts as 0 when all are read together, so one bad entry doesn't hide the
    // others. Reading or raising that mark alone throws.
    wait(store->setMetadata("read:c3", "junk"));
    EXPECT_EQ(wait(store->readSequences()), (QHash<QString, qint64>{{"c1", 8}, {"c2", 2}, {"c3", 0}}));
    EXPECT_THROW(wait(store->readSequence("c3")), FormatError);
    EXPECT_THROW(wait(store->markRead("c3", 1)), FormatError);
}

TEST_F(LocalStoreTest, ReadsBackOnlyItsOwnSoundSnapshot)
{
    const QList conversations{ConversationRecord(object(R"({"id":"c1","kind":"group","seq":3})"))};
    const QList members{MemberRecord(object(R"({"id":"u1","kind":"human"})"))};
    wait(store->saveOrganizationSnapshot("o1", "u1", conversations, members));
    // Read as raw text because the order of the leading keys matters here, and a parsed object
    // wouldn't show it.
    const auto text = wait(store->metadata("organization_snapshot_v1")).value();
    EXPECT_TRUE(text.startsWith(R"({"organization_id":"o1","owner_id":"u1","conversations":[)")) << text.toStdString();

    const auto snapshot = wait(store->organizationSnapshot("o1", "u1"));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->conversations, conversations);
    EXPECT_EQ(snapshot->members, members);
    // A snapshot is given only to the organization and owner it was saved for; a mismatch in
    // either one reads as absent.
    EXPECT_EQ(wait(store->organizationSnapshot("o2", "u1")), std::nullopt);
    EXPECT_EQ(wait(store->organizationSnapshot("o1", "u2")), std::nullopt);
    // JSON that is cut short, members that aren't a list, and a conversation whose id is a number.
    // Each reads as no snapshot instead of an error.
    for (const auto *damaged :
         {"{", R"({"organization_id":"o1","owner_id":"u1","conversations":[],"members":{}})",
          R"({"organization_id":"o1","owner_id":"u1","conversations":[{"id":1}],"members":[]})"}) {
        wait(store->setMetadata("organization_snapshot_v1", damaged));
        EXPECT_EQ(wait(store->organizationSnapshot("o1", "u1")), std::nullopt) << damaged;
    }
}

TEST_F(LocalStoreTest, ASnapshotTakenBeforeARemovalIsNotWrittenAfterIt)
{
    // The revision is noted as a caller would note it when collecting its data. Clearing c9 moves
    // it on, though nothing was stored for c9, so the save that expects the old number writes
    // nothing and doesn't fail.
    const auto before = store->revision();
    wait(store->clearConversation("c9"));
    wait(store->saveOrganizationSnapshot("o1", "u1", {}, {}, before));
    EXPECT_EQ(wait(store->metadata("organization_snapshot_v1")), std::nullopt);

    // A removal queued behind a save that is still waiting also stops it.
    wait(store->saveOrganizationSnapshot("o1", "u1", {}, {}));
    const auto expected = store->revision();
    // Neither task is awaited before both are queued. The expected revision is still right when
    // the save is asked for, so a check made only at the call would let it through.
    const auto stale = store->saveOrganizationSnapshot("o1", "u1", {}, {}, expected);
    const auto removal = store->persistPage({event(1, "member.deleted", object(R"({"id":"u7"})"))}, 1);
    wait(stale);
    wait(removal);
    // The removal counts once, and the save that was given up doesn't count.
    EXPECT_EQ(store->revision(), expected + 1);
    EXPECT_EQ(wait(store->organizationSnapshot("o1", "u1")), std::nullopt);
}

TEST_F(LocalStoreTest, AMemberDeletionPurgesThatMembersEventsAndTheSnapshot)
{
    wait(store->saveOrganizationSnapshot("o1", "u1", {}, {}));
    // Event 3 carries the id u7 too, but as a message event. It survives the purge, which shows
    // that the id alone isn't enough for a match.
    wait(store->persistPage({event(1, "member.updated", object(R"({"id":"u7"})")),
                             event(2, "member.updated", object(R"({"id":"u8"})")),
                             event(3, "message.updated", object(R"({"id":"u7"})"))},
                            3));
    wait(store->persistPage({event(4, "member.deleted", object(R"({"id":"u7"})"))}, 4));
    EXPECT_EQ(storedEventIds(), (QList<qint64>{2, 3, 4}));
    EXPECT_EQ(wait(store->organizationSnapshot("o1", "u1")), std::nullopt);

    wait(store->saveOrganizationSnapshot("o1", "u1", {}, {}));
    // An update with removed set to true counts as a removal like a deletion: it raises the
    // revision from 1 to 2 and drops the snapshot.
    wait(store->persistPage({event(5, "conversation.updated", object(R"({"id":"c1","removed":true})"))}, 5));
    EXPECT_EQ(store->revision(), 2u);
    EXPECT_EQ(wait(store->organizationSnapshot("o1", "u1")), std::nullopt);
}

TEST_F(LocalStoreTest, PurgesEventsBeyondOneBatch)
{
    QList<EventRecord> page;
    // Odd ids belong to u1 and even ones to u2: of 1201 events, 601 are to be purged and 600 stay.
    for (qint64 id = 1; id <= 1201; ++id)
        page.append(event(id, "member.updated", QJsonObject{{"id", id % 2 ? "u1" : "u2"}}));
    wait(store->persistPage(page, 1201));
    wait(store->persistPage({event(1300, "member.deleted", object(R"({"id":"u1"})"))}, 1300));
    const auto left = storedEventIds();
    // The 600 events of u2 and the deletion itself, which is why the last id is 1300.
    EXPECT_EQ(left.size(), 601);
    EXPECT_EQ(left.first(), 2);
    EXPECT_EQ(left.last(), 1300);
}

TEST_F(LocalStoreTest, AMergedJournalKeyKeepsItsFirstClaim)
{
    const QString key = "merged_forward:" + QString(64, 'a');
    const QString mine = R"({"id":"f1","state":"claimed"})";
    EXPECT_EQ(wait(store->claimMergedJournal(key, mine)), mine);
    // A later claim gets the text of the first one back, so the caller can tell that it didn't
    // win.
    EXPECT_EQ(wait(store->claimMergedJournal(key, R"({"id":"f2"})")), mine);

    // An update has to bring the id of the claim and the text it believes is stored. Here the text
    // is wrong, and in the next call the id is.
    EXPECT_EQ(failure<StateError>(store->updateMergedJournal(key, "f1", "{}", "other")).message(),
              "合并转发正在其他窗口处理");
    EXPECT_EQ(failure<StateError>(store->updateMergedJournal(key, "f2", "{}", mine)).message(),
              "合并转发记录已改变，请重新检查");
    // Removing under the wrong id is passed over in silence, unlike writing. The record is still
    // there, or the next update, which expects the same text, would fail.
    wait(store->updateMergedJournal(key, "f2", std::nullopt, mine));
    const QString sent = R"({"id":"f1","state":"sent"})";
    wait(store->updateMergedJournal(key, "f1", sent, mine));
    EXPECT_EQ(wait(store->metadata(key)), sent);
    // With the right id and the current text, an update to nothing deletes the key, leaving it
    // free to be claimed again.
    wait(store->updateMergedJournal(key, "f1", std::nullopt, sent));
    EXPECT_EQ(wait(store->metadata(key)), std::nullopt);
}

TEST_F(LocalStoreTest, KeepsConversationPeers)
{
    EXPECT_TRUE(wait(store->conversationPeers()).isEmpty());
    const QHash<QString, QString> peers{{"c1", "u2"}, {"c2", "u3"}};
    wait(store->saveConversationPeers(peers));
    EXPECT_EQ(wait(store->conversationPeers()), peers);
}

// The media archive finds its index by a prefix: exactly that prefix, not what LIKE would match.
TEST_F(LocalStoreTest, ReadsKeyedRecordsByTheirExactPrefix)
{
    // The near misses differ in one way each: a capital letter, which LIKE would ignore, another
    // character in place of the colon, or no colon at all.
    for (const QString key : {"archive:a", "archive:b", "Archive:c", "archiveXd", "archive", "cursor"})
        wait(store->setMetadata(key, key + "!"));
    const QHash<QString, QString> expected{{"archive:a", "archive:a!"}, {"archive:b", "archive:b!"}};
    EXPECT_EQ(wait(store->metadataWithPrefix("archive:")), expected);
    // As a LIKE pattern, 5_% would match this key, since _ stands for any one character and % for
    // any run of them. Taken literally it is no prefix of it.
    wait(store->setMetadata("50%_off", "1"));
    EXPECT_TRUE(wait(store->metadataWithPrefix("5_%")).isEmpty());
}

TEST_F(LocalStoreTest, ReadsStoredEventsAfterAnIdInBatches)
{
    QList<EventRecord> page;
    // The ids are 3, 6, 9 and 12; the gaps show that the start is compared as an id and not
    // counted as a position.
    for (qint64 id = 3; id <= 12; id += 3)
        page.append(messageEvent(id, message(QString("m%1").arg(id), "c1", id)));
    wait(store->persistPage(page, 12));

    QList<qint64> found;
    // The start is exclusive and the second number limits the batch, so after 3 come 6 and 9.
    // Passing the last id found, 9, fetches the next batch, and an empty one ends the walk.
    for (const auto &event : wait(store->eventsAfter(3, 2)))
        found.append(event.id);
    EXPECT_EQ(found, (QList<qint64>{6, 9}));
    const auto last = wait(store->eventsAfter(9, 2));
    ASSERT_EQ(last.size(), 1);
    // The payload is the whole event as JSON, enough to build the record and its message again.
    EXPECT_EQ(EventRecord(json::parseObject(last[0].payload)).message().id(), "m12");
    EXPECT_TRUE(wait(store->eventsAfter(12, 2)).isEmpty());
}

} // namespace
} // namespace dravik::test
