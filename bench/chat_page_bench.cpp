// The conversation screen of a signed-in user, through the real widgets on the desktop: opening it over a store of
// 100 or 100,000 messages until its rows are painted, and Enter in the composer until the sending row is painted,
// beside one bare SQLite commit in the same folder.
#include "bare_sqlite.h"
#include "core/store/local_store.h"
#include "figures.h"
#include "signed_in.h"
#include "support/wait.h"
#include "ui/chat/chat_page.h"
#include "ui/chat/message_list.h"
#include "ui/chat/message_row.h"
#include "ui/chat/message_window.h"
#include "ui/kit/navigator.h"
#include "ui/kit/text_field.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

namespace dravik::test {
namespace {

constexpr QSize kWindowSize{480, 720};
// Messages go into the store in transactions of this many, as sync writes its pages.
constexpr int kStoreBatch = 1000;
constexpr int kSentMessages = 100;
// A person's pause before the next message, in which the store copies its log into the database.
constexpr Duration kTypingPause = 2s;

// Alice's direct conversation with Bob, holding this many messages on the service and in her store, on a window of
// the desktop in which conversations open.
class ChatScreen {
public:
    ChatScreen(ManualClock &clock, int messages)
    {
        const auto seeded = m_service.call([messages](standin::StandInService &service) {
            const auto organization = seedOrganization(service);
            auto &conversations = service.domain().conversations();
            for (int number = 1; number <= messages; ++number) {
                const auto sender = number % 2 ? organization.bobId : organization.aliceId;
                conversations.post(organization.directId, sender, "text", {{"text", QString("消息 %1").arg(number)}});
            }
            return std::pair(organization, conversations.messages(organization.directId));
        });
        m_organization = seeded.first;
        m_signedIn = std::make_unique<SignedIn>(m_service, clock);
        for (qsizetype first = 0; first < seeded.second.size(); first += kStoreBatch) {
            QList<MessageRecord> batch;
            for (const auto &message : seeded.second.mid(first, kStoreBatch))
                batch.append(MessageRecord(message));
            wait(store().saveMessages(batch));
        }
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator(&m_window);
        layout->addWidget(m_navigator);
        m_window.resize(kWindowSize);
        m_window.show();
        m_window.activateWindow();
        waitUntil([this] { return QApplication::activeWindow() == &m_window; });
    }

    ~ChatScreen()
    {
        m_window.hide();
        delete m_navigator;
        settle();
    }

    // Opens the conversation in place of the one open; ends when its stored rows are painted.
    ChatPage &open()
    {
        ConversationRecord conversation(QJsonObject{{"id", m_organization.directId}});
        for (const auto &listed : m_signedIn->state().conversations()) {
            if (listed.id() == m_organization.directId)
                conversation = listed;
        }
        auto *page = new ChatPage(m_signedIn->state(), conversation);
        m_navigator->replace(page);
        waitUntil([page] { return !page->messageList().rows().isEmpty(); });
        m_window.repaint();
        return *page;
    }

    // Until the page has had the service's answers and sent what it queued.
    void quiet(ChatPage &page)
    {
        waitUntil([&page] { return !page.messageWindow().loading(); });
        m_signedIn->quiet();
    }

    QWidget &window() { return m_window; }
    LocalStore &store() { return *m_signedIn->state().store(); }
    QString storeFolder() { return QFileInfo(store().path()).absolutePath(); }
    const Organization &organization() const { return m_organization; }

private:
    ServiceThread m_service;
    Organization m_organization;
    std::unique_ptr<SignedIn> m_signedIn;
    QWidget m_window;
    Navigator *m_navigator = nullptr;
};

void openChat(benchmark::State &state)
{
    ManualClock clock;
    ChatScreen screen(clock, int(state.range(0)));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ChatPage &page = screen.open();
        state.SetIterationTime(millisecondsOf(timer) / 1e3);
        screen.quiet(page);
    }
}
BENCHMARK(openChat)->ArgName("stored")->Arg(100)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

bool showsRow(const MessageList &list, const QString &text)
{
    const auto &rows = list.rows();
    return std::ranges::any_of(rows, [&](const MessageRow *row) { return row->data().message.body().text() == text; });
}

void enterToSendingRow(benchmark::State &state)
{
    ManualClock clock;
    ChatScreen screen(clock, kSentMessages);
    ChatPage &page = screen.open();
    screen.quiet(page);
    QPlainTextEdit *input = screen.window().findChild<TextArea *>("composer-field")->input();
    input->setFocus();
    BareSqlite bare(QDir(screen.storeFolder()).filePath("bare.sqlite"));
    Spread sending;
    Spread commits;
    int sent = 0;
    for (auto _ : state) {
        const QString text = QString("第 %1 条").arg(++sent);
        input->insertPlainText(text);
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(input, Qt::Key_Return);
        waitUntil([&] { return showsRow(page.messageList(), text); });
        screen.window().repaint();
        const double milliseconds = millisecondsOf(timer);
        state.SetIterationTime(milliseconds / 1e3);
        sending.add(milliseconds);

        timer.restart();
        bare.commitMessage({{"id", text}, {"conversation_id", screen.organization().directId}, {"seq", sent}});
        commits.add(millisecondsOf(timer));
        screen.quiet(page);
        clock.advance(kTypingPause);
        screen.quiet(page);
    }
    sending.report(state, "row");
    commits.report(state, "commit");
}
BENCHMARK(enterToSendingRow)->Iterations(kSentMessages)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace dravik::test
