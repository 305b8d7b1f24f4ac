// How the conversation screen's costs grow with what is stored and shown: reading a conversation's newest page from a
// store of 100 or 100,000 messages, scrolling through and adding to a list of 2,000 rows, laying out a message of
// 1 MB, and the longest time the window stops answering while such a message arrives.
#include "core/records/message_record.h"
#include "core/state/app_state.h"
#include "core/store/local_store.h"
#include "figures.h"
#include "support/test_platform.h"
#include "support/wait.h"
#include "ui/chat/long_text.h"
#include "ui/chat/message_content.h"
#include "ui/chat/message_list.h"
#include "ui/chat/message_row.h"
#include "ui/chat/message_text.h"
#include "ui/chat/message_window.h"
#include "ui/common/avatar_painter.h"
#include "ui/kit/label.h"
#include "ui/markdown/markdown_view.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QScrollBar>
#include <QTemporaryDir>

namespace dravik::test {
namespace {

constexpr auto kConversationId = "c-bench";
// Messages are written in transactions of this many, as sync writes its pages.
constexpr int kWriteBatch = 1000;
constexpr QSize kListSize{480, 720};
constexpr int kRowWidth = 480;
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

QString largeText(qsizetype bytes = kLargeMessageBytes);

// Every kind of row that a conversation shows, in turn: text, Markdown, pictures, files, voice, call records,
// forwarded messages and agents' cards.
MessageRowData mixedRow(int seq)
{
    static const QList<std::pair<QString, const char *>> kinds{
        {"text", R"({"text":"收到，我下午把数据整理好发给你。"})"},
        {"markdown",
         R"({"text":"**本周进展**：完成了 *三项*，见 [看板](https://example.com/board)。\n\n- 登录改版\n- 消息搜索"})"},
        {"image", R"({"file_id":"f","width":1600,"height":900,"caption":"周会的白板"})"},
        {"file", R"({"file_id":"f","name":"二〇二六年度预算（终版）.xlsx","size":48213})"},
        {"voice", R"({"file_id":"f","duration_ms":7400})"},
        {"call_record", R"({"text":"语音通话 12:03"})"},
        {"text", R"({"text":"这个方案我看过了，第三部分的数据来源需要再确认一下，尤其是华东区的口径。"})"},
        {"card",
         R"({"title":"请确认收到","status":"待确认","text":"下周一起使用新的报销流程。","actions":[{"id":"confirm","label":"确认收到","kind":"reply"}]})"},
    };
    const auto &[kind, body] = kinds[seq % kinds.size()];
    QJsonObject json = message(seq, kind, {}).json();
    json.insert("body", QJsonDocument::fromJson(body).object());
    const bool forwarded = seq % 11 == 0;
    if (forwarded)
        json.insert("forwarded_from", QJsonObject{{"sender_name", "周明"}, {"created_at", "2026-12-27T15:00:00Z"}});
    const bool fromAgent = kind == "card";
    if (fromAgent)
        json.insert("sender_kind", "agent");
    return {.message = MessageRecord(json), .senderName = fromAgent ? "小维" : "王雨桐", .mine = seq % 3 == 0};
}

QList<MessageRowData> mixedRows(int count)
{
    QList<MessageRowData> data;
    for (int seq = 1; seq <= count; ++seq)
        data.append(mixedRow(seq));
    return data;
}

// A shown list of that many mixed rows, resting at its end.
struct MixedList {
    explicit MixedList(int count)
        : list(appState, kConversationId)
        , data(mixedRows(count))
    {
        list.resize(kListSize);
        list.setRows(data);
        list.show();
        settle();
        list.viewport()->repaint();
    }

    TestPlatform platform;
    AppState appState{platform.platform()};
    MessageList list;
    QList<MessageRowData> data;
};

// One frame of scrolling through mixed rows on the desktop, from the top to the end and again: the step, the rows
// that come into view and the painted viewport, with the event loop's idle turns between frames. The spread of the
// frames is what the eye sees.
void scrollMixedRows(benchmark::State &state)
{
    MixedList mixed(int(state.range(0)));
    QScrollBar &bar = *mixed.list.verticalScrollBar();
    bar.setValue(0);
    mixed.list.viewport()->repaint();
    Spread frames;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bar.setValue(bar.value() + kScrollStepPixels >= bar.maximum() ? 0 : bar.value() + kScrollStepPixels);
        mixed.list.viewport()->repaint();
        const double milliseconds = millisecondsOf(timer);
        frames.add(milliseconds);
        state.SetIterationTime(milliseconds / 1e3);
        // The turns of the event loop between two frames, as a wheel's steps leave them.
        settle();
    }
    frames.report(state, "frame");
}
BENCHMARK(scrollMixedRows)->ArgName("rows")->Arg(2'000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A new message at the end of a list of mixed rows that follows the newest: the list told of the one new row, as the
// chat screen tells it, and the painted viewport. The rows' part is reported on its own.
void newMessageMixedRows(benchmark::State &state)
{
    MixedList mixed(int(state.range(0)));
    Spread frames;
    Spread placing;
    for (auto _ : state) {
        const int kept = int(mixed.list.rows().size());
        MessageRowData row = mixedRow(kept + 1);
        QElapsedTimer timer;
        timer.start();
        mixed.list.changeRows(0, kept, {}, {std::move(row)});
        placing.add(millisecondsOf(timer));
        mixed.list.viewport()->repaint();
        const double milliseconds = millisecondsOf(timer);
        frames.add(milliseconds);
        state.SetIterationTime(milliseconds / 1e3);
    }
    frames.report(state, "frame");
    placing.report(state, "rows");
}
BENCHMARK(newMessageMixedRows)
    ->ArgName("rows")
    ->Arg(2'000)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One frame of scrolling: the step, the rows that come into view, and painting the viewport; with a message of a
// megabyte of the given kind in the middle, if any.
void scrollMessageList(benchmark::State &state, const QString &largeKind)
{
    TestPlatform platform;
    AppState appState(platform.platform());
    MessageList list(appState, kConversationId);
    list.resize(kListSize);
    QList<MessageRowData> data = rows(int(state.range(0)));
    if (!largeKind.isEmpty())
        data[data.size() / 2].message = message(int(data.size() / 2) + 1, largeKind, largeText());
    list.setRows(data);
    list.show();
    settle();
    QImage frame(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar &bar = *list.verticalScrollBar();
    // A large message takes up most of the list: the steps start in its middle, after the first frame has placed
    // what the list holds.
    const int start = largeKind.isEmpty() ? 0 : bar.maximum() / 2;
    bar.setValue(start);
    list.viewport()->render(&frame);
    settle();
    for (auto _ : state) {
        bar.setValue(bar.value() + kScrollStepPixels >= bar.maximum() ? start : bar.value() + kScrollStepPixels);
        list.viewport()->render(&frame);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(scrollMessageList, plain, QString())->ArgName("rows")->Arg(2'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scrollMessageList, largeText, QString("text"))
    ->ArgName("rows")
    ->Arg(2'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scrollMessageList, largeMarkdown, QString("markdown"))
    ->ArgName("rows")
    ->Arg(2'000)
    ->Unit(benchmark::kMillisecond);

// A text of about this many UTF-8 bytes, in lines of Chinese with now and then an emoji.
QString largeText(qsizetype bytes)
{
    QString text;
    text.reserve(bytes);
    for (int line = 0; text.size() * 3 < bytes; ++line)
        text += sampleText(line) + '\n';
    return text;
}

// A row of one very long message, from its data to its first painted frame.
void layOutLargeMessage(benchmark::State &state, const QString &kind, qsizetype bytes)
{
    TestPlatform platform;
    AppState appState(platform.platform());
    const QString text = largeText(bytes);
    QWidget view;
    AvatarPainter avatars(appState, view);
    for (auto _ : state) {
        MessageRow row(appState, avatars, {.message = message(1, kind, text), .senderName = "王雨桐"}, kConversationId);
        const int height = row.heightAt(kRowWidth);
        row.resize(kRowWidth, std::min(height, kListSize.height()));
        QImage frame(row.size(), QImage::Format_ARGB32_Premultiplied);
        row.render(&frame);
        benchmark::DoNotOptimize(height);
    }
}
BENCHMARK_CAPTURE(layOutLargeMessage, text, QString("text"), kLargeMessageBytes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layOutLargeMessage, markdown, QString("markdown"), kLargeMessageBytes)->Unit(benchmark::kMillisecond);
// The longest Markdown that is still shown as Markdown rather than as its plain text.
BENCHMARK_CAPTURE(layOutLargeMessage, longestMarkdown, QString("markdown"), (MessageContent::kLongestMarkdown - 64) * 3)
    ->Unit(benchmark::kMillisecond);

// A wrapped label of a very long text: measured as a layout asks, painted, then one scroll step's paint.
void layOutLargeLabel(benchmark::State &state)
{
    const QString text = largeText();
    for (auto _ : state) {
        Label label(text);
        label.setWrapping(true);
        const QSize hint = label.sizeHint();
        const QSize minimum = label.minimumSizeHint();
        const int height = label.heightForWidth(kRowWidth);
        label.resize(kRowWidth, height);
        QImage frame(kListSize, QImage::Format_ARGB32_Premultiplied);
        label.render(&frame, {}, QRegion(0, height / 2, kListSize.width(), kListSize.height()));
        benchmark::DoNotOptimize(hint.height() + minimum.height() + height);
    }
}
BENCHMARK(layOutLargeLabel)->Unit(benchmark::kMillisecond);

// Scrolling past a very long wrapped label once it is laid out: one step's size query and paint.
void scrollLargeLabel(benchmark::State &state)
{
    Label label(largeText());
    label.setWrapping(true);
    const int height = label.heightForWidth(kRowWidth);
    label.resize(kRowWidth, height);
    QImage frame(kListSize, QImage::Format_ARGB32_Premultiplied);
    int top = 0;
    for (auto _ : state) {
        top = top + kListSize.height() + kScrollStepPixels >= height ? 0 : top + kScrollStepPixels;
        benchmark::DoNotOptimize(label.heightForWidth(kRowWidth));
        label.render(&frame, {}, QRegion(0, top, kListSize.width(), kListSize.height()));
    }
}
BENCHMARK(scrollLargeLabel)->Unit(benchmark::kMillisecond);

// A text of about this many UTF-8 bytes in which every line also holds two colour emoji.
QString largeEmojiText(qsizetype bytes = kLargeMessageBytes)
{
    static const QStringList emoji{"👍", "😀", "🎉", "🙏", "❤️", "🔥", "✅", "🚀"};
    QString text;
    for (qsizetype line = 0, written = 0; written < bytes; ++line) {
        const QString next =
            sampleText(int(line)) + emoji[line % emoji.size()] + emoji[(line + 3) % emoji.size()] + '\n';
        written += next.toUtf8().size();
        text += next;
    }
    return text;
}

// Runs the event loop's turns until the condition holds, and gives the longest of them.
qint64 longestTurnUntil(const std::function<bool()> &condition)
{
    QElapsedTimer clock;
    qint64 longest = 0;
    while (!condition()) {
        clock.start();
        QCoreApplication::processEvents();
        longest = std::max(longest, clock.nsecsElapsed());
    }
    return longest;
}

// The longest time the UI thread is held, from the arrival of a message at the end of a shown conversation to the
// frame that shows its row laid out: the arrival itself, each turn of the event loop, and that frame. Beside it, how
// long the row took to show whole.
void stallOnArrival(benchmark::State &state, const QString &kind, const QString &text)
{
    TestPlatform platform;
    AppState appState(platform.platform());
    constexpr int kEarlierRows = 40;
    for (auto _ : state) {
        MessageList list(appState, kConversationId);
        list.resize(kListSize);
        QList<MessageRowData> data = rows(kEarlierRows);
        list.setRows(data);
        list.show();
        settle();
        data.append({.message = message(kEarlierRows + 1, kind, text), .senderName = "王雨桐"});
        QElapsedTimer arrival;
        arrival.start();
        QElapsedTimer clock;
        clock.start();
        list.setRows(data);
        const qint64 arrived = clock.nsecsElapsed();
        const auto *shown = list.row(data.last().message.id())->findChild<MessageText *>();
        const auto *markdown = list.row(data.last().message.id())->findChild<MarkdownView *>();
        qint64 turn =
            longestTurnUntil([&] { return (!shown || shown->isLaidOut()) && (!markdown || markdown->isLaidOut()); });
        // The turns in which the list measures the row again and places it.
        int turns = 0;
        turn = std::max(turn, longestTurnUntil([&] { return ++turns > 3; }));
        clock.start();
        list.viewport()->repaint();
        const qint64 frame = clock.nsecsElapsed();
        state.SetIterationTime(double(std::max({arrived, turn, frame})) / 1e9);
        state.counters["arrival_ms"] = double(arrived) / 1e6;
        state.counters["turn_ms"] = double(turn) / 1e6;
        state.counters["frame_ms"] = double(frame) / 1e6;
        state.counters["shown_ms"] = double(arrival.elapsed());
    }
}
BENCHMARK_CAPTURE(stallOnArrival, short, QString("text"), sampleText(2))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The longest text laid out as a document, and the longest still laid out on the UI thread.
BENCHMARK_CAPTURE(stallOnArrival, longestDocument, QString("text"),
                  largeText(MessageText::kLongestDocument * 3).first(MessageText::kLongestDocument))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stallOnArrival, longestAtOnce, QString("text"),
                  largeText(LongText::kLongestLaidOutAtOnce * 3).first(LongText::kLongestLaidOutAtOnce))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stallOnArrival, largeText, QString("text"), largeText())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stallOnArrival, largeEmoji, QString("text"), largeEmojiText())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stallOnArrival, largeMarkdown, QString("markdown"), largeText())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stallOnArrival, longestMarkdown, QString("markdown"),
                  largeText((MessageContent::kLongestMarkdown - 64) * 3))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The same lines as paragraphs of their own, and the shortest Markdown laid out in pieces.
BENCHMARK_CAPTURE(stallOnArrival, longestMarkdownParagraphs, QString("markdown"),
                  largeText((MessageContent::kLongestMarkdown - 64) * 3)
                      .replace('\n', "\n\n")
                      .first(MessageContent::kLongestMarkdown - 64))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stallOnArrival, shortestMarkdownInPieces, QString("markdown"),
                  largeText((MarkdownView::kLongestLaidOutAtOnce + 64) * 3)
                      .replace('\n', "\n\n")
                      .first(MarkdownView::kLongestLaidOutAtOnce + 64))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace dravik::test
