// How the conversation screen's costs grow with what is stored and shown: opening a conversation from a store of 100
// or 100,000 messages, one scroll step through a list of 2,000 rows, and laying out a message of 1 MB.
#include "core/records/message_record.h"
#include "core/state/app_state.h"
#include "core/store/local_store.h"
#include "support/test_platform.h"
#include "support/wait.h"
#include "ui/chat/message_list.h"
#include "ui/chat/message_row.h"
#include "ui/chat/message_window.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>

namespace dravik::test {
namespace {

constexpr auto kConversationId = "c-bench";
// Messages are written in transactions of this many, as sync writes its pages.
constexpr int kWriteBatch = 1000;
constexpr QSize kListSize{480, 720};
constexpr int kScrollStepPixels = 120;
constexpr qsizetype kLargeMessageBytes = 1024 * 1024;

QString sampleText(int index)
{
    static const QStringList texts{"收到，我下午把数据整理好发给你。", "会议改到周四上午十点，地点不变。",
                                   "这个方案我看过了，第三部分的数据来源需要再确认一下，尤其是华东区的口径。",
                                   "好的 👍"};
    return texts[index % texts.size()];
}

MessageRecord message(int seq, const QString &kind, const QString &text)
{
    return MessageRecord(QJsonObject{{"id", QString("m-%1").arg(seq)},
                                     {"conversation_id", kConversationId},
                                     {"seq", seq},
                                     {"sender_id", seq % 3 == 0 ? "u-me" : "u-peer"},
                                     {"sender_name", "王雨桐"},
                                     {"kind", kind},
                                     {"body", QJsonObject{{"text", text}}},
                                     {"created_at", "2026-12-28T09:00:00Z"}});
}

void fill(LocalStore &store, int count)
{
    for (int first = 1; first <= count; first += kWriteBatch) {
        QList<MessageRecord> batch;
        for (int seq = first; seq < first + kWriteBatch && seq <= count; ++seq)
            batch.append(message(seq, "text", sampleText(seq)));
        wait(store.saveMessages(batch));
    }
}

// What the message window reads when a conversation opens: the newest page and the outbox.
void openConversation(benchmark::State &state)
{
    QTemporaryDir folder;
    const auto store = wait(LocalStore::open(folder.filePath("store.sqlite")));
    fill(*store, int(state.range(0)));
    for (auto _ : state) {
        const auto page = wait(store->messagesPage(kConversationId, MessageWindow::kPageSize + 1));
        const auto pending = wait(store->pending());
        benchmark::DoNotOptimize(page.size() + pending.size());
    }
    wait(store->close());
}
BENCHMARK(openConversation)->ArgName("stored")->Arg(100)->Arg(100'000)->Unit(benchmark::kMillisecond);

QList<MessageRowData> rows(int count)
{
    QList<MessageRowData> data;
    for (int seq = 1; seq <= count; ++seq)
        data.append({.message = message(seq, "text", sampleText(seq)), .senderName = "王雨桐", .mine = seq % 3 == 0});
    return data;
}

// One frame of scrolling: the step, the rows that come into view, and painting the viewport.
void scrollMessageList(benchmark::State &state)
{
    TestPlatform platform;
    AppState appState(platform.platform());
    MessageList list(appState, kConversationId);
    list.resize(kListSize);
    list.setRows(rows(int(state.range(0))));
    list.show();
    settle();
    QImage frame(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar &bar = *list.verticalScrollBar();
    bar.setValue(0);
    settle();
    for (auto _ : state) {
        bar.setValue(bar.value() + kScrollStepPixels >= bar.maximum() ? 0 : bar.value() + kScrollStepPixels);
        list.viewport()->render(&frame);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(scrollMessageList)->ArgName("rows")->Arg(2'000)->Unit(benchmark::kMillisecond);

// A list showing one very long message, from its data to its first painted frame.
void layOutLargeMessage(benchmark::State &state, const QString &kind)
{
    TestPlatform platform;
    AppState appState(platform.platform());
    QString text;
    text.reserve(kLargeMessageBytes);
    for (int line = 0; text.size() * 3 < kLargeMessageBytes; ++line)
        text += sampleText(line) + '\n';
    for (auto _ : state) {
        MessageList list(appState, kConversationId);
        list.resize(kListSize);
        list.setRows({{.message = message(1, kind, text), .senderName = "王雨桐"}});
        list.show();
        settle();
        QImage frame(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        list.viewport()->render(&frame);
    }
}
BENCHMARK_CAPTURE(layOutLargeMessage, text, QString("text"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layOutLargeMessage, markdown, QString("markdown"))->Unit(benchmark::kMillisecond);

} // namespace
} // namespace dravik::test
