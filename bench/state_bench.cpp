// What keeping the lists and the history of a large organization costs the signed-in program, each beside its
// baseline from the same run: a refresh of 2,000 conversations and 5,000 members beside one of a tenth of that,
// with the longest time the UI thread answered nothing; and catching up 20,000 events beside fetching and
// acknowledging the same pages from the same service and writing their messages with bare SQLite.
#include "bare_sqlite.h"
#include "core/api/api.h"
#include "core/store/local_store.h"
#include "core/sync/event_sync.h"
#include "figures.h"
#include "signed_in.h"
#include "support/wait.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace dravik::test {
namespace {

constexpr int kListedConversations = 2'000;
constexpr int kListedMembers = 5'000;
constexpr int kBaselineShare = 10;
constexpr int kMembersAGroup = 3;
constexpr int kCatchUpEvents = 20'000;

// A service whose organization has this many conversations, each a small group with one message, and members.
class ListedOrganization {
public:
    ListedOrganization(ManualClock &clock, int conversations, int members)
    {
        m_service.call([&](standin::StandInService &service) {
            const auto organization = seedOrganization(service);
            auto &directory = service.domain().directory();
            QStringList colleagues;
            // Alice and Bob are the first two.
            for (int index = 2; index < members; ++index)
                colleagues.append(directory.addMember(
                    {.organizationId = organization.id, .displayName = QString("同事 %1").arg(index)}));
            auto &lists = service.domain().conversations();
            for (int index = 1; index < conversations; ++index) {
                QStringList group{organization.aliceId};
                for (int member = 1; member < kMembersAGroup; ++member)
                    group.append(colleagues[(index * 7 + member) % colleagues.size()]);
                const auto id = lists.addGroup(organization.aliceId, QString("项目组 %1").arg(index), group);
                lists.post(id, group[1], "text", {{"text", "收到，我下午把数据整理好发给你。"}});
            }
        });
        m_signedIn = std::make_unique<SignedIn>(m_service, clock);
    }

    // One refresh, in milliseconds; the longest the event loop was held up meanwhile goes into the stall.
    double refresh(double &stall)
    {
        LoopGaps gaps;
        QElapsedTimer timer;
        gaps.start();
        timer.start();
        wait(m_signedIn->state().refresh());
        const double milliseconds = millisecondsOf(timer);
        gaps.stop();
        stall = std::max(stall, gaps.longestMilliseconds());
        m_signedIn->quiet();
        return milliseconds;
    }

private:
    ServiceThread m_service;
    std::unique_ptr<SignedIn> m_signedIn;
};

void refreshLists(benchmark::State &state)
{
    ManualClock clock;
    ListedOrganization full(clock, kListedConversations, kListedMembers);
    ListedOrganization tenth(clock, kListedConversations / kBaselineShare, kListedMembers / kBaselineShare);
    double fullTotal = 0;
    double tenthTotal = 0;
    double fullStall = 0;
    double tenthStall = 0;
    for (auto _ : state) {
        const double milliseconds = full.refresh(fullStall);
        fullTotal += milliseconds;
        state.SetIterationTime(milliseconds / 1e3);
        tenthTotal += tenth.refresh(tenthStall);
    }
    const auto iterations = double(state.iterations());
    state.counters["tenth_ms"] = tenthTotal / iterations;
    state.counters["ratio"] = fullTotal / tenthTotal;
    state.counters["stall_ms"] = fullStall;
    state.counters["tenth_stall_ms"] = tenthStall;
}
BENCHMARK(refreshLists)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

QJsonObject logMessage(const Organization &organization, int seq)
{
    return {{"id", QString("m-%1").arg(seq)},
            {"conversation_id", organization.directId},
            {"seq", seq},
            {"sender_id", organization.bobId},
            {"sender_name", "周明"},
            {"kind", "text"},
            {"body", QJsonObject{{"text", "会议改到周四上午十点，地点不变。"}}},
            {"created_at", "2026-12-28T09:00:00Z"}};
}

// The same pages as the program fetches, acknowledged as it does, their messages written with bare SQLite.
double fetchBare(const QString &address, const QString &token)
{
    QTemporaryDir folder;
    BareSqlite database(folder.filePath("bare.sqlite"));
    const auto api = std::make_shared<Api>(address);
    api->setToken(token);
    QElapsedTimer timer;
    timer.start();
    qint64 cursor = 0;
    for (;;) {
        const auto page = wait(api->get(ApiPath("events"), {{"cursor", QString::number(cursor)},
                                                            {"limit", QString::number(EventSync::kPageSize)}}));
        const auto items = page.value("items").toArray();
        QList<QJsonObject> messages;
        for (const auto &item : items)
            messages.append(item.toObject().value("data").toObject());
        const qint64 next = page.value("next_cursor").toInteger();
        database.commitPage(messages, next);
        wait(api->request("POST", ApiPath("events/ack"), OrderedJson{{"cursor", next}}));
        if (items.size() < EventSync::kPageSize || next <= cursor)
            break;
        cursor = next;
    }
    return millisecondsOf(timer);
}

void catchUpEvents(benchmark::State &state)
{
    ManualClock clock;
    ServiceThread service;
    const auto organization = service.call([](standin::StandInService &stand) {
        const auto seeded = seedOrganization(stand);
        for (int seq = 1; seq <= kCatchUpEvents; ++seq)
            stand.domain().events().append(seeded.aliceId, "message.created", logMessage(seeded, seq), seeded.directId);
        return seeded;
    });
    const auto token = service.call(
        [&](standin::StandInService &stand) { return stand.domain().directory().issueToken(organization.aliceId); });
    double total = 0;
    double bareTotal = 0;
    for (auto _ : state) {
        // Signed in with the log out of reach, so that nothing of it is fetched before the catch-up is timed.
        service.call([](standin::StandInService &stand) {
            stand.server().faultRoute("GET", "/v1/events", standin::Fault::refuse());
        });
        SignedIn signedIn(service, clock);
        service.call([](standin::StandInService &stand) { stand.server().clearFaults(); });
        QElapsedTimer timer;
        timer.start();
        wait(signedIn.state().sync()->catchUp());
        const double milliseconds = millisecondsOf(timer);
        total += milliseconds;
        state.SetIterationTime(milliseconds / 1e3);
        if (wait(signedIn.state().store()->cursor()) != kCatchUpEvents)
            state.SkipWithError("the catch-up stopped short");
        signedIn.quiet();
        bareTotal += fetchBare(service.address(), token);
    }
    state.counters["bare_ms"] = bareTotal / double(state.iterations());
    state.counters["ratio"] = total / bareTotal;
}
BENCHMARK(catchUpEvents)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace dravik::test
