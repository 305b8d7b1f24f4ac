/*
 * Fails the writes of a store operation one after another and checks that the store then holds
 * either the state before the operation or the state after it. A run without faults gives both
 * states. The operation is then repeated on a new database with write 1 failing, then write 2, and
 * so on until it ends without meeting its fault. The content is drawn from one seed before the
 * runs, so that each run of an operation stores the same data and can be compared.
 */
#include "base/json.h"
#include "core/store/database.h"
#include "core/store/local_store.h"
#include "disk_faults.h"
#include "fault_seed.h"
#include "support/wait.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>

namespace dravik::test {
namespace {

// Past this many writes an operation of these sizes has long been done; reaching it means the fault is never met.
constexpr int kMaxWrites = 400;
// The conversations are c0, c1 and c2. Content draws from them and read() visits each, so both
// depend on this count.
constexpr int kConversationCount = 3;

// All that the operations can change, read through the store itself.
struct StoreState {
    QList<QByteArray> messages;
    QList<OutboxRow> outbox;
    qint64 cursor = 0;
    QList<QByteArray> events;

    friend bool operator==(const StoreState &, const StoreState &) = default;
};

StoreState read(LocalStore &store)
{
    StoreState state;
    for (int index = 0; index < kConversationCount; ++index) {
        // Kept as written JSON, so that a difference in any field shows when states are compared.
        for (const auto &message : wait(store.messages(QString("c%1").arg(index))))
            state.messages.append(json::write(message.json()));
    }
    state.outbox = wait(store.pending());
    state.cursor = wait(store.cursor());
    // Event ids start at 1 and a page has at most 30 events, well below the 400 passed here.
    for (const auto &event : wait(store.eventsAfter(0, kMaxWrites)))
        state.events.append(event.payload);
    return state;
}

// Opens the file by itself, past the store. SQLite answers with the single row "ok" for a sound
// database; a null string means that no row came.
QString integrity(const QString &path)
{
    Database database(path);
    Statement check(database, "PRAGMA integrity_check");
    return check.step() ? check.text(0) : QString();
}

// Random content of a seeded run: texts long enough that one operation spans several database pages.
class Content {
public:
    explicit Content(quint32 seed)
        : m_random(seed)
    {
    }

    QString text()
    {
        // The upper bound is exclusive, so a text has 1 to 2999 characters. Each takes three bytes
        // in UTF-8, which makes up to 8997 bytes.
        const int length = int(m_random.bounded(1, 3000));
        QString text;
        for (int index = 0; index < length; ++index)
            text.append(QChar(char16_t(0x4e00 + m_random.bounded(2000))));
        return text;
    }

    // Counts from 1 to most, both included: count(30) gives 1 to 30, so a page is never empty.
    int count(int most) { return int(m_random.bounded(1, most + 1)); }

    QString conversation() { return QString("c%1").arg(m_random.bounded(kConversationCount)); }

    // Draws the conversation before the text. Elements of a braced list are evaluated in order,
    // which keeps the content of a seed the same whatever the compiler.
    MessageRecord message(int seq, const QString &clientId)
    {
        return MessageRecord(OrderedJson{{"id", QString("m%1").arg(seq)},
                                         {"conversation_id", conversation()},
                                         {"seq", seq},
                                         {"client_message_id", clientId},
                                         {"kind", "text"},
                                         {"body", OrderedJson{{"text", text()}}}}
                                 .toObject());
    }

    QByteArray queued(const QString &clientId)
    {
        return OrderedJson{{"client_message_id", clientId}, {"kind", "text"}, {"body", OrderedJson{{"text", text()}}}}
            .bytes();
    }

private:
    QRandomGenerator m_random;
};

// One store operation: what is stored before it, and the operation.
struct Operation {
    const char *name;
    // Runs before the fault is chosen, so its writes aren't counted.
    std::function<void(LocalStore &)> prepare;
    std::function<Task<>(LocalStore &)> act;
};

QList<Operation> operations(quint32 seed)
{
    Content content(seed);
    // The queued rows that a page of messages answers, and the page itself.
    const int queuedCount = content.count(30);
    QList<std::pair<QString, QByteArray>> queued;
    QList<MessageRecord> page;
    QList<EventRecord> events;
    // Queued row, message and event of one turn belong together: at index 3 the row and the
    // message both carry client id q3, and the event has id 3 and holds that message.
    for (int index = 1; index <= queuedCount; ++index) {
        const QString clientId = QString("q%1").arg(index);
        queued.append({content.conversation(), content.queued(clientId)});
        page.append(content.message(index, clientId));
        events.append(EventRecord(OrderedJson{{"id", index},
                                              {"type", "message.created"},
                                              {"conversation_id", page.last().conversationId()},
                                              {"data", page.last().json()}}
                                      .toObject()));
    }
    // Captured by copy here and below, since the operations are used after this function's locals
    // are gone.
    const auto prepareQueued = [queued](LocalStore &store) {
        for (const auto &[conversation, payload] : queued)
            wait(store.enqueue(conversation, payload));
    };
    const QByteArray extra = content.queued("extra");
    const QString extraConversation = content.conversation();
    // The cursor given to persistPage() is queuedCount, the id of the last event on the page.
    return {
        {"save a page of messages", prepareQueued, [page](LocalStore &store) { return store.saveMessages(page); }},
        {"persist a page of events with its cursor", prepareQueued,
         [events, queuedCount](LocalStore &store) { return store.persistPage(events, queuedCount); }},
        {"enqueue", prepareQueued,
         [extra, extraConversation](LocalStore &store) { return store.enqueue(extraConversation, extra); }},
    };
}

class DiskStoreTest : public testing::Test {
protected:
    // Replacing the folder deletes the one before it with its database, so a store opened there
    // has to be closed first.
    QString freshPath()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        return LocalStore::databasePath(m_folder->path(), "account");
    }

    // The state before and after the operation, with no fault.
    std::pair<StoreState, StoreState> reference(const Operation &operation)
    {
        const auto store = wait(LocalStore::open(freshPath()));
        operation.prepare(*store);
        const StoreState before = read(*store);
        wait(operation.act(*store));
        const StoreState after = read(*store);
        wait(store->close());
        return {before, after};
    }

    // Made before a test body opens its first store, so that the store's connections go through
    // the failing layer.
    FailingDisk m_disk;
    std::unique_ptr<QTemporaryDir> m_folder;
};

TEST_F(DiskStoreTest, AnOperationWhoseNthWriteFailsHappensWhollyOrNotAtAll)
{
    const quint32 seed = faultSeed();
    for (const auto &operation : operations(seed)) {
        SCOPED_TRACE(operation.name);
        const auto [before, after] = reference(operation);
        // An operation that changes nothing would pass the checks below without proving anything.
        ASSERT_NE(before, after);
        bool reachedEnd = false;
        int failures = 0;
        // If an operation makes 5 writes and fails at each, nth goes from 1 to 5 with a failure
        // every time. At 6 the fault isn't met, and the loop ends with failures at 5.
        for (int nth = 1; nth <= kMaxWrites && !reachedEnd; ++nth) {
            SCOPED_TRACE(testing::Message() << "write " << nth << " fails");
            const QString path = freshPath();
            auto store = wait(LocalStore::open(path));
            operation.prepare(*store);
            m_disk.failWrite(nth);
            // Stays true when a write fails but the operation still finishes; the state after it
            // is then expected, and the loop goes on.
            bool done = true;
            try {
                wait(operation.act(*store));
            } catch (const FileError &) {
                done = false;
                ++failures;
            }
            // Has to be read before failWrite(0), which clears the mark.
            reachedEnd = !m_disk.failed();
            m_disk.failWrite(0);
            EXPECT_EQ(read(*store), done ? after : before) << "as the open store reads it";
            wait(store->close());

            // A new store shows what really reached the file, not what the open one may have kept
            // in memory.
            store = wait(LocalStore::open(path));
            EXPECT_EQ(read(*store), done ? after : before) << "after reopening";
            if (!done) {
                // The failure leaves nothing behind that keeps the same operation from succeeding.
                wait(operation.act(*store));
                EXPECT_EQ(read(*store), after) << "when tried again";
            }
            wait(store->close());
            EXPECT_EQ(integrity(path), "ok");
        }
        EXPECT_TRUE(reachedEnd) << "the operation still writes after " << kMaxWrites << " writes";
        EXPECT_GT(failures, 0) << "no write of the operation went through the failing disk";
        std::printf("%s: failed at each of its %d writes\n", operation.name, failures);
    }
}

} // namespace
} // namespace dravik::test
